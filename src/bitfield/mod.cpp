// The `bitfield` attribute: its argument list, the base widths, the struct
// skeleton around the raw value, and the names of the setters.
#include "bitfield/mod.h"

#include <utility>

#include "bitfield/codegen.h"
#include "bitfield/parsing.h"
#include "bit_size.h"
#include "platform/quote.h"
#include "platform/str.h"
#include "platform/syntax.h"
#include "platform/vec.h"

using namespace platform::literals;

namespace bitfield {

using platform::Result;
using platform::Status;
using platform::TokenStream;
using platform::TokenTree;

Result<BaseDataSize> BaseDataSize::make(size_t size) {
  platform::Optional<size_t> built_in_size = bit_size::storage_width(size);
  if (!built_in_size.has_value()) {
    return platform::abort_error("assertion failed: size <= built_in_size");
  }
  return BaseDataSize{.built_in_size = *built_in_size, .size = size};
}

bool is_int_size_regular_type(size_t width) {
  return width == 0 || bit_size::is_plain_width(width);
}

platform::Optional<size_t> parse_slimnum_type(platform::Str text) {
  if (!text.starts_with('u')) return platform::none;
  platform::Str digits = text.substr(1);
  // Reads like an unsigned `from_str`: one optional '+', then digits only.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  platform::Optional<size_t> width = platform::parse_decimal(digits);
  if (!width.has_value() || *width < 1 || *width > 127 ||
      is_int_size_regular_type(*width)) {
    return platform::none;
  }
  return width;
}

namespace {

Result<TokenTree> prefixed_name(platform::Str prefix,
                                const TokenTree& name) {
  // An identifier's text has no `r#`, and a prefix ending in `_` before it
  // is again an identifier and never a keyword.
  if (name.is_ident()) return platform::make_ident(platform::String(prefix) + name.text);
  platform::String text = platform::to_string(name);
  platform::Str bare = text;
  if (bare.starts_with("r#")) bare.remove_prefix(2);
  platform::String joined = platform::String(prefix) + platform::String(bare);
  Result<TokenTree> ident = platform::parse_ident_text(joined);
  if (!ident.ok()) {
    return platform::abort_error("bitfield!: Error creating setter name");
  }
  return ident;
}

}  // namespace

Result<TokenTree> with_name(const TokenTree& name) {
  return prefixed_name("with_", name);
}

Result<TokenTree> setter_name(const TokenTree& name) {
  return prefixed_name("set_", name);
}

namespace {

constexpr platform::Str kValidSyntaxExample =
    ". Example of valid syntax: #[bitfield(u32, default = 0)]";

// The only key that takes a value is `default`; `pending_default` stands
// for it having been seen and not yet ended by a comma.
Status handle_next_expected(bool pending_default,
                            platform::Optional<TokenTree>& default_value,
                            const TokenTree& value) {
  if (!pending_default) {
    return platform::abort_error(
        platform::concat({"bitfield!: Unexpected token ",
                          platform::to_string(value), kValidSyntaxExample}));
  }
  default_value = value;
  return platform::ok_status();
}

// Reads `args[1..]`; returns the default value, if any.
Result<platform::Optional<TokenTree>> read_arguments(const TokenStream& args) {
  bool pending_default = false;
  platform::Optional<TokenTree> default_value;
  for (size_t i = 1; i < args.size(); ++i) {
    const TokenTree& tree = args[i];
    switch (tree.kind) {
      case platform::TokenKind::Group:
      case platform::TokenKind::Text:  // only in generated code
        return platform::abort_error(
            platform::concat({"bitfield!: Unexpected token ",
                              platform::to_string(tree), kValidSyntaxExample}));
      case platform::TokenKind::Punct:
        if (tree.is_punct(',')) {
          pending_default = false;
        } else if (!tree.is_punct(':') && !tree.is_punct('=')) {
          return platform::abort_error(platform::concat(
              {"bitfield!: Expected ',', '=' or ':' in argument list. Saw '",
               platform::to_string(tree), "'"}));
        }
        break;
      case platform::TokenKind::Literal:
        RETURN_IF_ERROR(
            handle_next_expected(pending_default, default_value, tree));
        break;
      case platform::TokenKind::Ident: {
        // A pending key takes any identifier as its value, `default` too.
        if (pending_default) {
          RETURN_IF_ERROR(
              handle_next_expected(pending_default, default_value, tree));
          break;
        }
        if (!tree.is_ident("default")) {
          return platform::abort_error(platform::concat(
              {"bitfield!: Unexpected argument ", platform::to_string(tree),
               ". Supported: 'default'"}));
        }
        if (default_value.has_value()) {
          return platform::abort_error(
              "bitfield!: default must only be specified at most once");
        }
        pending_default = true;
        break;
      }
    }
  }
  return default_value;
}

// The name of a tree that prints as one plain word: a non-raw identifier,
// also inside invisible delimiters (a type passed through `macro_rules!`),
// which print as nothing.
platform::Optional<platform::Str> printed_word(const TokenTree& tree) {
  const TokenTree* inner = &tree;
  while (inner->is_group() && inner->delimiter == platform::Delimiter::None &&
         inner->stream.size() == 1) {
    inner = &inner->stream.front();
  }
  if (!inner->is_ident() || inner->raw) return platform::none;
  return inner->text;
}

// The base data type's widths, judged by its printed text: the name of a
// plain unsigned integer, else an odd width of slimnum.
Result<BaseDataSize> base_data_size_of(const TokenTree& base_data_type) {
  if (platform::Optional<platform::Str> name = printed_word(base_data_type)) {
    for (size_t width : bit_size::kPlainWidths) {
      if (*name == bit_size::unsigned_name(width)) {
        return BaseDataSize::make(width);
      }
    }
    if (platform::Optional<size_t> width = parse_slimnum_type(*name)) {
      return BaseDataSize::make(*width);
    }
  }
  return platform::error_spanned(
      TokenStream{base_data_type},
      platform::concat(
          {"bitfield!: Supported values for base data type are u8, u16, u32, "
           "u64, u128. ",
           platform::to_string(base_data_type), " is invalid"}));
}

// Both streams stay empty when no default was given, and the driver splices them in regardless, so
// they then add nothing to the output.
struct DefaultItems {
  TokenStream items;  // inside `impl`
  TokenStream impl;   // `impl Default`
};

// `base` is the base data type as written.
Result<DefaultItems> make_default_items(const TokenTree& default_value,
                                        const TokenStream& base,
                                        const TokenTree& struct_name,
                                        bool regular) {
  TokenStream value{default_value};
  TokenStream name{struct_name};
  platform::String doc_text = "An instance that uses the default value " +
                              platform::to_string(default_value);
  platform::String name_text = platform::to_string(struct_name);
  platform::String note_text = "Use " + name_text + "::Default (or " + name_text +
                               "::DEFAULT in const context) instead";

  platform::TokenWriter items;
  if (regular) {
    items.quote("const DEFAULT_RAW_VALUE: $base = $value;"_tmpl,
                {{"base", base}, {"value", value}});
  } else {
    items.quote("const DEFAULT_RAW_VALUE: $base = $base::new($value);"_tmpl,
                {{"base", base}, {"value", value}});
  }
  items.quote(
      "#[doc = $doc] #[inline] pub const DEFAULT: Self = "
      "Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);"
      "#[doc = r\" Returns the default value; deprecated in favour of "
      "`DEFAULT` and `Default`\"] #[deprecated(note = $note)] "
      "pub const fn new() -> Self { Self::DEFAULT }"_tmpl,
      {{"doc", platform::string_literal(doc_text)},
       {"note", platform::string_literal(note_text)}});
  ASSIGN_OR_RETURN(TokenStream item_tokens, items.take());
  ASSIGN_OR_RETURN(
      TokenStream impl_tokens,
      platform::quote("impl ::core::default::Default for $name { "
                      "fn default() -> Self { Self::DEFAULT } }"_tmpl,
                      {{"name", name}}));
  return DefaultItems{std::move(item_tokens), std::move(impl_tokens)};
}

// The three pieces of the skeleton that differ between a regular and an
// odd base data type.
struct BaseForms {
  TokenStream zero;            // the argument of `new_with_raw_value` in ZERO
  TokenStream raw_value_body;  // the body of `raw_value()`
  TokenStream value_to_raw;    // the raw field's initialiser
};

Result<BaseForms> make_base_forms(const TokenStream& base,
                                  BaseDataSize base_data_size) {
  BaseForms forms;
  if (base_data_size.is_regular()) {
    ASSIGN_OR_RETURN(forms.zero, platform::quote("0"_tmpl));
    ASSIGN_OR_RETURN(forms.raw_value_body, platform::quote("self.raw_value"_tmpl));
    ASSIGN_OR_RETURN(forms.value_to_raw, platform::quote("value"_tmpl));
    return forms;
  }
  // slimnum's `extract_uN` of the storage width: `u12::extract_u16`.
  TokenStream extract = platform::ident_tokens(
      "extract_" + bit_size::unsigned_name(base_data_size.built_in_size));
  ASSIGN_OR_RETURN(forms.zero,
                   platform::quote("$base::new(0)"_tmpl, {{"base", base}}));
  ASSIGN_OR_RETURN(forms.raw_value_body,
                   platform::quote("$base::$extract(self.raw_value, 0)"_tmpl,
                                   {{"base", base}, {"extract", extract}}));
  ASSIGN_OR_RETURN(forms.value_to_raw, platform::quote("value.value()"_tmpl));
  return forms;
}

// Everything the output is assembled from, made by the driver's steps.
struct Pieces {
  TokenStream base;  // the base data type as written
  platform::TokenSlice internal_base_data_type;  // from bit_size's table
  BaseForms forms;
  DefaultItems default_items;
  codegen::BuilderParts builder;
  platform::Vec<TokenStream> accessors;
};

// The struct around its raw value, its impl with the accessors and the
// builder function, `impl Default` and the builder's items.
Result<TokenStream> assemble(const platform::Item& parsed, Pieces pieces) {
  TokenStream attributes;
  for (const platform::Attribute& attribute : parsed.attrs) {
    platform::append(attributes, attribute.tokens);
  }
  TokenStream name = platform::stream_of(*parsed.ident);

  // The impl's fixed items, then the builder function and the accessors,
  // which are most of the output: they move in rather than being copied
  // through a placeholder.
  size_t accessors_size = 0;
  for (const TokenStream& accessor : pieces.accessors) {
    accessors_size += accessor.size();
  }
  TokenStream impl_tokens;
  impl_tokens.reserve(32 + pieces.default_items.items.size() +
                      pieces.builder.builder_fn.size() + accessors_size);
  RETURN_IF_ERROR(
      "  #[doc = r\" An instance with every bit zero\"]"
      "  pub const ZERO: Self = Self::new_with_raw_value($zero);"
      "  $default_items"
      "  #[doc = r\" Returns the underlying raw value of this bitfield\"] #[inline]"
      "  pub const fn raw_value(&self) -> $base { $raw_value_body }"
      "  #[doc = r\" Creates a new instance of this bitfield with the given raw value.\"]"
      "  #[doc = r\"\"]"
      "  #[doc = r\" No checks are performed on the value, so it is possible to set "
      "bits that don't have any\"]"
      "  #[doc = r\" accessors specified.\"] #[inline]"
      "  pub const fn new_with_raw_value(value: $base) -> $name {"
      "    $name { raw_value: $value_to_raw }"
      "  }"_tmpl.expand_into(
          {{"name", name},
           {"zero", std::move(pieces.forms.zero)},
           {"default_items", std::move(pieces.default_items.items)},
           {"base", pieces.base},
           {"raw_value_body", std::move(pieces.forms.raw_value_body)},
           {"value_to_raw", std::move(pieces.forms.value_to_raw)}},
          impl_tokens));
  platform::append(impl_tokens, std::move(pieces.builder.builder_fn));
  for (TokenStream& accessor : pieces.accessors) {
    platform::append(impl_tokens, std::move(accessor));
  }

  TokenStream out;
  out.reserve(16 + attributes.size() + parsed.vis.tokens.size() +
              pieces.default_items.impl.size() +
              pieces.builder.builder_items.size());
  RETURN_IF_ERROR(
      "#[derive(::core::marker::Copy, ::core::clone::Clone)] #[repr(C)] "
      "$attributes "
      "$vis struct $name { raw_value: $internal, } impl $name"_tmpl.expand_into(
          {{"attributes", std::move(attributes)},
           {"vis", parsed.vis.tokens},
           {"name", name},
           {"internal", pieces.internal_base_data_type}},
          out));
  out.push_back(
      platform::make_group(platform::Delimiter::Brace, std::move(impl_tokens)));
  platform::append(out, std::move(pieces.default_items.impl));
  platform::append(out, std::move(pieces.builder.builder_items));
  return out;
}

}  // namespace

Result<TokenStream> bitfield(const TokenStream& args, const TokenStream& item) {
  if (args.empty()) {
    return platform::abort_error(
        "bitfield! No arguments given, but need at least base data type "
        "(e.g. 'bitfield(u32)')");
  }
  const TokenTree& base_data_type = args[0];
  // The whole argument list is read before the base data type is judged,
  // so an aborting argument wins over a bad base data type.
  ASSIGN_OR_RETURN(platform::Optional<TokenTree> default_value,
                   read_arguments(args));
  ASSIGN_OR_RETURN(BaseDataSize base_data_size,
                   base_data_size_of(base_data_type));
  Pieces pieces;
  pieces.base = TokenStream{base_data_type};
  pieces.internal_base_data_type =
      bit_size::unsigned_type(base_data_size.built_in_size);

  ASSIGN_OR_RETURN(platform::Item parsed, platform::parse_item(item));
  if (parsed.kind != platform::Item::Kind::Struct) {
    return platform::abort_error("bitfield!: Must be used on struct");
  }

  ASSIGN_OR_RETURN(platform::Vec<FieldDefinition> field_definitions,
                   parsing::parse(parsed.fields, base_data_size));
  ASSIGN_OR_RETURN(pieces.accessors,
                   codegen::generate(field_definitions, base_data_size));
  if (default_value.has_value()) {
    ASSIGN_OR_RETURN(pieces.default_items,
                     make_default_items(*default_value, pieces.base,
                                        *parsed.ident,
                                        base_data_size.is_regular()));
  }
  bool has_default = default_value.has_value();
  ASSIGN_OR_RETURN(
      pieces.builder,
      codegen::make_builder(*parsed.ident, has_default, parsed.vis,
                            pieces.internal_base_data_type, base_data_type,
                            base_data_size, field_definitions));
  ASSIGN_OR_RETURN(pieces.forms,
                   make_base_forms(pieces.base, base_data_size));
  return assemble(parsed, std::move(pieces));
}

}  // namespace bitfield
