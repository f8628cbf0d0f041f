// The `bitfield` attribute: its argument list, the base widths, the struct
// skeleton around the raw value, and the names of the setters.
#include "bitfield/mod.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bitfield/codegen.h"
#include "bitfield/parsing.h"
#include "platform/quote.h"
#include "platform/syntax.h"

namespace bitfield {

using platform::Result;
using platform::Status;
using platform::TokenStream;
using platform::TokenTree;

Result<BaseDataSize> BaseDataSize::make(size_t size) {
  size_t built_in_size = size <= 8    ? 8
                         : size <= 16 ? 16
                         : size <= 32 ? 32
                         : size <= 64 ? 64
                                      : 128;
  if (size > built_in_size) {
    return platform::abort_error("assertion failed: size <= built_in_size");
  }
  return BaseDataSize{.built_in_size = built_in_size, .size = size};
}

bool is_int_size_regular_type(size_t width) {
  return width == 0 || width == 8 || width == 16 || width == 32 ||
         width == 64 || width == 128;
}

std::optional<size_t> parse_slimnum_type(std::string_view text) {
  if (text.empty() || text[0] != 'u' || text.size() < 2) return std::nullopt;
  std::string_view digits = text.substr(1);
  // Reads like an unsigned `from_str`: one optional '+', then digits only.
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  size_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    size_t digit = static_cast<size_t>(c - '0');
    if (value > (std::numeric_limits<size_t>::max() - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  if (value < 1 || value > 127 || is_int_size_regular_type(value)) {
    return std::nullopt;
  }
  return value;
}

namespace {

Result<TokenTree> prefixed_name(std::string_view prefix,
                                const TokenTree& name) {
  // An identifier's text has no `r#`, and a prefix ending in `_` before it
  // is again an identifier and never a keyword.
  if (name.is_ident()) return platform::make_ident(std::string(prefix) + name.text);
  std::string text = platform::to_string(name);
  std::string_view bare = text;
  if (bare.starts_with("r#")) bare.remove_prefix(2);
  std::string joined = std::string(prefix) + std::string(bare);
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

constexpr std::string_view kValidSyntaxExample =
    ". Example of valid syntax: #[bitfield(u32, default = 0)]";

// The only key that takes a value is `default`; `pending_default` stands
// for it having been seen and not yet ended by a comma.
Status handle_next_expected(bool pending_default,
                            std::optional<TokenTree>& default_value,
                            const TokenTree& value) {
  if (!pending_default) {
    return platform::abort_error("bitfield!: Unexpected token " +
                                 platform::to_string(value) +
                                 std::string(kValidSyntaxExample));
  }
  default_value = value;
  return platform::ok_status();
}

// Reads `args[1..]`; returns the default value, if any.
Result<std::optional<TokenTree>> read_arguments(const TokenStream& args) {
  bool pending_default = false;
  std::optional<TokenTree> default_value;
  for (size_t i = 1; i < args.size(); ++i) {
    const TokenTree& tree = args[i];
    switch (tree.kind) {
      case platform::TokenKind::Group:
        return platform::abort_error("bitfield!: Unexpected token " +
                                     platform::to_string(tree) +
                                     std::string(kValidSyntaxExample));
      case platform::TokenKind::Punct:
        if (tree.is_punct(',')) {
          pending_default = false;
        } else if (!tree.is_punct(':') && !tree.is_punct('=')) {
          return platform::abort_error(
              "bitfield!: Expected ',', '=' or ':' in argument list. Saw '" +
              platform::to_string(tree) + "'");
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
        std::string text = platform::to_string(tree);
        if (text != "default") {
          return platform::abort_error("bitfield!: Unexpected argument " +
                                       text + ". Supported: 'default'");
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

Result<BaseDataSize> base_data_size_of(const TokenTree& base_data_type) {
  std::string text = platform::to_string(base_data_type);
  if (text == "u8") return BaseDataSize::make(8);
  if (text == "u16") return BaseDataSize::make(16);
  if (text == "u32") return BaseDataSize::make(32);
  if (text == "u64") return BaseDataSize::make(64);
  if (text == "u128") return BaseDataSize::make(128);
  if (std::optional<size_t> width = parse_slimnum_type(text)) {
    return BaseDataSize::make(*width);
  }
  return platform::error_spanned(
      TokenStream{base_data_type},
      "bitfield!: Supported values for base data type are u8, u16, u32, "
      "u64, u128. " +
          text + " is invalid");
}

// The driver parses these texts itself; they are always well formed, so a
// failure is a fault of the library.
Result<platform::Type> internal_type(const std::string& text) {
  Result<platform::Type> type = platform::parse_type_text(text);
  if (!type.ok()) {
    return platform::abort_error(
        "called `Result::unwrap()` on an `Err` value: " +
        type.error().message);
  }
  return type;
}

struct DefaultItems {
  TokenStream items;  // inside `impl`
  TokenStream impl;   // `impl Default`
};

Result<DefaultItems> make_default_items(const TokenTree& default_value,
                                        const TokenTree& base_data_type,
                                        const TokenTree& struct_name,
                                        bool regular) {
  TokenStream value{default_value};
  TokenStream base{base_data_type};
  TokenStream name{struct_name};
  std::string doc_text = "An instance that uses the default value " +
                         platform::to_string(default_value);
  std::string name_text = platform::to_string(struct_name);
  std::string note_text = "Use " + name_text + "::Default (or " + name_text +
                          "::DEFAULT in const context) instead";

  platform::Builder items;
  if (regular) {
    items.quote("const DEFAULT_RAW_VALUE: $base = $value;",
                {{"base", base}, {"value", value}});
  } else {
    items.quote("const DEFAULT_RAW_VALUE: $base = $base::new($value);",
                {{"base", base}, {"value", value}});
  }
  items.quote(
      "#[doc = $doc] #[inline] pub const DEFAULT: Self = "
      "Self::new_with_raw_value(Self::DEFAULT_RAW_VALUE);"
      "#[doc = $new_doc] #[deprecated(note = $note)] "
      "pub const fn new() -> Self { Self::DEFAULT }",
      {{"doc", platform::string_literal(doc_text)},
       {"new_doc", platform::raw_string_literal(
                       " Returns the default value; deprecated in favour of "
                       "`DEFAULT` and `Default`")},
       {"note", platform::string_literal(note_text)}});
  ASSIGN_OR_RETURN(TokenStream item_tokens, items.take());
  ASSIGN_OR_RETURN(
      TokenStream impl_tokens,
      platform::quote("impl ::core::default::Default for $name { "
                      "fn default() -> Self { Self::DEFAULT } }",
                      {{"name", name}}));
  return DefaultItems{std::move(item_tokens), std::move(impl_tokens)};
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
  ASSIGN_OR_RETURN(std::optional<TokenTree> default_value,
                   read_arguments(args));
  ASSIGN_OR_RETURN(BaseDataSize base_data_size,
                   base_data_size_of(base_data_type));
  std::string built_in = std::to_string(base_data_size.built_in_size);
  ASSIGN_OR_RETURN(platform::Type internal_base_data_type,
                   internal_type("u" + built_in));

  ASSIGN_OR_RETURN(platform::Item parsed, platform::parse_item(item));
  if (parsed.kind != platform::Item::Kind::Struct) {
    return platform::abort_error("bitfield!: Must be used on struct");
  }

  ASSIGN_OR_RETURN(std::vector<FieldDefinition> field_definitions,
                   parsing::parse(parsed.fields, base_data_size));
  ASSIGN_OR_RETURN(std::vector<TokenStream> accessors,
                   codegen::generate(field_definitions, base_data_size,
                                     internal_base_data_type));

  bool regular = base_data_size.is_regular();
  DefaultItems default_items;
  if (default_value.has_value()) {
    ASSIGN_OR_RETURN(default_items,
                     make_default_items(*default_value, base_data_type,
                                        parsed.ident, regular));
  }
  bool has_default = default_value.has_value();
  ASSIGN_OR_RETURN(
      codegen::Builder builder,
      codegen::make_builder(parsed.ident, has_default, parsed.vis,
                            internal_base_data_type, base_data_type,
                            base_data_size, field_definitions));

  TokenStream base{base_data_type};
  TokenStream zero;
  TokenStream raw_value_body;
  TokenStream value_to_raw;
  if (regular) {
    ASSIGN_OR_RETURN(zero, platform::quote("0"));
    ASSIGN_OR_RETURN(raw_value_body, platform::quote("self.raw_value"));
    ASSIGN_OR_RETURN(value_to_raw, platform::quote("value"));
  } else {
    ASSIGN_OR_RETURN(platform::Type extract,
                     internal_type("extract_u" + built_in));
    ASSIGN_OR_RETURN(zero, platform::quote("$base::new(0)", {{"base", base}}));
    ASSIGN_OR_RETURN(raw_value_body,
                     platform::quote("$base::$extract(self.raw_value, 0)",
                                     {{"base", base},
                                      {"extract", extract.tokens}}));
    ASSIGN_OR_RETURN(value_to_raw, platform::quote("value.value()"));
  }

  TokenStream attributes;
  for (const platform::Attribute& attribute : parsed.attrs) {
    platform::append(attributes, attribute.tokens);
  }
  TokenStream name{parsed.ident};

  platform::Builder out;
  out.quote(
      "#[derive(::core::marker::Copy, ::core::clone::Clone)] #[repr(C)] "
      "$attributes "
      "$vis struct $name { raw_value: $internal, }",
      {{"attributes", attributes},
       {"vis", parsed.vis.tokens},
       {"name", name},
       {"internal", internal_base_data_type.tokens}});
  // The accessors are most of the output: they move into the impl body
  // rather than being copied through a placeholder.
  platform::Builder impl_body;
  impl_body.quote(
      "  #[doc = $zero_doc]"
      "  pub const ZERO: Self = Self::new_with_raw_value($zero);"
      "  $default_items"
      "  #[doc = $raw_doc] #[inline]"
      "  pub const fn raw_value(&self) -> $base { $raw_value_body }"
      "  #[doc = $new_doc1] #[doc = $new_doc2] #[doc = $new_doc3]"
      "  #[doc = $new_doc4] #[inline]"
      "  pub const fn new_with_raw_value(value: $base) -> $name {"
      "    $name { raw_value: $value_to_raw }"
      "  }",
      {{"name", name},
       {"zero_doc",
        platform::raw_string_literal(" An instance with every bit zero")},
       {"zero", zero},
       {"default_items", default_items.items},
       {"raw_doc", platform::raw_string_literal(
                       " Returns the underlying raw value of this bitfield")},
       {"base", base},
       {"raw_value_body", raw_value_body},
       {"new_doc1",
        platform::raw_string_literal(
            " Creates a new instance of this bitfield with the given raw "
            "value.")},
       {"new_doc2", platform::raw_string_literal("")},
       {"new_doc3",
        platform::raw_string_literal(
            " No checks are performed on the value, so it is possible to "
            "set bits that don't have any")},
       {"new_doc4", platform::raw_string_literal(" accessors specified.")},
       {"value_to_raw", value_to_raw}});
  ASSIGN_OR_RETURN(TokenStream impl_tokens, impl_body.take());
  size_t impl_size = impl_tokens.size() + builder.builder_fn.size();
  for (const TokenStream& accessor : accessors) impl_size += accessor.size();
  impl_tokens.reserve(impl_size);
  platform::append(impl_tokens, std::move(builder.builder_fn));
  for (TokenStream& accessor : accessors) {
    platform::append(impl_tokens, std::move(accessor));
  }
  out.quote("impl $name", {{"name", name}});
  out.group(platform::Delimiter::Brace, std::move(impl_tokens));
  out.append(std::move(default_items.impl));
  for (TokenStream& builder_item : builder.builder_items) {
    out.append(std::move(builder_item));
  }
  return out.take();
}

}  // namespace bitfield
