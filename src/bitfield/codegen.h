// Accessors and the type-state builder of a bitfield struct.
#pragma once

#include <cstddef>

#include "bitfield/field_definition.h"
#include "platform/error.h"
#include "platform/int128.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace bitfield::codegen {

// One stream of accessors per field, in order (empty for a field without
// access). Their expressions go as text trees (token_tree.h).
platform::Result<platform::Vec<platform::TokenStream>> generate(
    const platform::Vec<FieldDefinition>& fields, BaseDataSize base_data_size);

// What `make_builder` gives: the `builder()` function for the struct's
// impl and the builder's items after it, one after another; both empty
// when no builder can be made.
struct BuilderParts {
  platform::TokenStream builder_fn;
  platform::TokenStream builder_items;
};

platform::Result<BuilderParts> make_builder(
    const platform::TokenTree& struct_name, bool has_default,
    const platform::Visibility& visibility,
    platform::TokenSlice internal_base_data_type,
    const platform::TokenTree& base_data_type, BaseDataSize base_data_size,
    const platform::Vec<FieldDefinition>& fields);

bool ranges_have_self_overlap(const platform::Vec<BitRange>& ranges,
                              size_t stride, size_t count);

}  // namespace bitfield::codegen
