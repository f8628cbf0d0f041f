// Attributes, metas, visibility, fields and items; the whole-input and text
// entry points; argument lists.
#include "platform/syntax.h"

#include <utility>

#include "platform/lexer.h"
#include "platform/syntax_internal.h"

namespace platform {

using namespace syntax_internal;

namespace {

// ---------------------------------------------------------------- items

// attrs vis name: Type  or  attrs vis Type, read into `field`
Status parse_field(ParseStream& in, bool named, Field& field) {
  // The fork remembers where the field begins, so `field.tokens` below spans attributes,
  // visibility and name as well as the type.
  ParseStream start = in.fork();
  ASSIGN_OR_RETURN(field.attrs, parse_outer_attributes(in));
  ASSIGN_OR_RETURN(field.vis, parse_visibility(in));
  if (named) {
    ASSIGN_OR_RETURN(field.ident, in.parse_ident());
    RETURN_IF_ERROR(in.expect_punct(':'));
  }
  ASSIGN_OR_RETURN(field.ty, parse_type_opts(in, true));
  field.tokens = in.since(start);
  return ok_status();
}

// { attrs vis name: Type, ... }  or  ( attrs vis Type, ... )
Result<Fields> parse_fields(ParseStream& in, bool named) {
  Fields fields;
  fields.kind = named ? Fields::Kind::Named : Fields::Kind::Unnamed;
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(named ? Delimiter::Brace
                                         : Delimiter::Parenthesis));
  // A slice of one tree, the group itself, so the delimiters are included; `parse_variants`
  // instead keeps just the contents of its braces.
  fields.tokens = TokenSlice(group, 1);
  RETURN_IF_ERROR(parse_group_terminated(
      *group, in, ',', [&](ParseStream& item) -> Status {
        // The field is appended first and filled in place, so `parse_field` needs no temporary to
        // move from.
        return parse_field(item, named, fields.fields.emplace_back());
      }));
  return fields;
}

// Reads one variant, such as `B(u8) = 3`: the payload is optional, and a discriminant may follow
// any of the three shapes, unit, tuple or named.
Result<Variant> parse_variant(ParseStream& in) {
  ParseStream start = in.fork();
  Variant variant;
  ASSIGN_OR_RETURN(variant.attrs, parse_outer_attributes(in));
  // Visibility is accepted by the grammar here, though no enum may use it.
  RETURN_IF_ERROR(parse_visibility(in));
  ASSIGN_OR_RETURN(variant.ident, in.parse_ident());
  if (in.peek_group(Delimiter::Brace)) {
    ASSIGN_OR_RETURN(variant.fields, parse_fields(in, true));
  } else if (in.peek_group(Delimiter::Parenthesis)) {
    ASSIGN_OR_RETURN(variant.fields, parse_fields(in, false));
  }
  if (peek_single_eq(in)) {
    in.step();
    ASSIGN_OR_RETURN(variant.discriminant, parse_expr(in));
  }
  variant.tokens = in.since(start);
  return variant;
}

}  // namespace

// ---------------------------------------------------------------- parsers

Result<Attribute> parse_attribute(ParseStream& in) {
  ParseStream start = in.fork();
  Attribute attr;
  RETURN_IF_ERROR(in.expect_punct('#'));
  // Inner attributes, `#![...]`, are accepted only when this parser is called directly;
  // `parse_outer_attributes` stops before one.
  if (in.peek_punct('!')) {
    in.step();
    attr.inner = true;
  }
  ASSIGN_OR_RETURN(const TokenTree* group,
                   in.expect_group(Delimiter::Bracket));
  // `parse_group` refuses leftovers, so the meta has to account for everything between the
  // brackets.
  RETURN_IF_ERROR(
      parse_group(*group, in, [&attr](ParseStream& inner) -> Status {
        ASSIGN_OR_RETURN(attr.meta, parse_meta(inner));
        return ok_status();
      }));
  attr.tokens = in.since(start);
  return attr;
}

Result<Vec<Attribute>> parse_outer_attributes(ParseStream& in) {
  Vec<Attribute> attrs;
  while (in.peek_punct('#')) {
    // The bracket must directly follow the `#`. For `#![x]` the second token is `!`, so the loop
    // ends with the `#` still unread for the caller.
    const TokenTree* next = in.peek(1);
    if (next == nullptr || !next->is_group() ||
        next->delimiter != Delimiter::Bracket)
      break;
    ASSIGN_OR_RETURN(Attribute attr, parse_attribute(in));
    attrs.push_back(std::move(attr));
  }
  return attrs;
}

Result<Meta> parse_meta(ParseStream& in) {
  // `#[$m]` with a macro_rules `$m:meta` holds the meta in an invisible
  // group; the meta inside is the one that counts.
  const TokenTree* held = in.peek();
  // The count is tested first because `held` is null at the end of input. An invisible group with
  // tokens after it is not unwrapped and goes on to the path parser.
  if (in.remaining() == 1 && held->is_group() &&
      held->delimiter == Delimiter::None) {
    DepthGuard guard(in);
    if (guard.exceeded()) return too_deep(in);
    Meta meta;
    RETURN_IF_ERROR(
        parse_group(in.step(), in, [&meta](ParseStream& inner) -> Status {
          ASSIGN_OR_RETURN(meta, parse_meta(inner));
          return ok_status();
        }));
    // This is the inner meta unchanged, so its `tokens` do not include the invisible group.
    return meta;
  }
  ParseStream start = in.fork();
  Meta meta;
  ASSIGN_OR_RETURN(meta.path, parse_path_styled(in, PathStyle::Meta));
  const TokenTree* t = in.peek();
  // Any visible delimiter makes a list, so `a(x)`, `a[x]` and `a{x}` all qualify. The contents are
  // stored unparsed.
  if (t != nullptr && t->is_group() && t->delimiter != Delimiter::None) {
    in.step();
    meta.kind = Meta::Kind::List;
    meta.delimiter = t->delimiter;
    meta.list_tokens = t->stream;
  } else if (peek_single_eq(in)) {
    in.step();
    if (in.at_end()) return in.expected("expression");
    meta.kind = Meta::Kind::NameValue;
    // The value is kept raw and runs to the end of the stream, commas included, so the caller must
    // bound the stream. `rest()` has to be taken before the loop below drains it; draining is what
    // makes `meta.tokens` cover the value too.
    meta.value_tokens = in.rest();
    while (!in.at_end()) in.step();
  }
  meta.tokens = in.since(start);
  return meta;
}

// Without a visibility this succeeds with an empty result and consumes nothing, so callers can
// call it unconditionally.
Result<Visibility> parse_visibility(ParseStream& in) {
  Visibility vis;
  ParseStream start = in.fork();
  // A macro_rules `$vis` arrives in an invisible group, an empty one for a
  // private item. The group is the visibility when all it holds is one,
  // and it stays in the tokens; anything else in such a group (a `$t:ty`
  // in a tuple field) is left for the caller.
  const TokenTree* held = in.peek();
  if (held != nullptr && held->is_group() &&
      held->delimiter == Delimiter::None) {
    DepthGuard guard(in);
    if (guard.exceeded()) return too_deep(in);
    ParseStream inner = look_inside(*held, in);
    // Only how far `inner` advances matters here; the visibility it returns is dropped. An empty
    // group is at its end at once and is taken, while one holding `u8` has a token left and stays
    // unread.
    RETURN_IF_ERROR(parse_visibility(inner));
    if (!inner.at_end()) return vis;
    in.step();
    vis.tokens = in.since(start);
    return vis;
  }
  if (!in.peek_ident("pub")) return vis;
  in.step();
  const TokenTree* group = in.peek();
  if (group != nullptr && group->is_group() &&
      group->delimiter == Delimiter::Parenthesis) {
    // `in` stays before the parenthesis until the contents prove to be a restriction, since in a
    // tuple field the group may be the type.
    ParseStream inner = look_inside(*group, in);
    // The length test separates `pub (crate)` from `pub (crate::A)`, whose group also starts with
    // `crate` but holds a parenthesised type.
    if (inner.remaining() == 1 &&
        (inner.peek_ident("crate") || inner.peek_ident("self") ||
         inner.peek_ident("super"))) {
      in.step();
    } else if (inner.peek_ident("in")) {
      RETURN_IF_ERROR(
          parse_group(in.step(), in, [](ParseStream& path) -> Status {
            // Steps over the `in` keyword already seen by the lookahead, leaving the path to fill
            // the rest of the group.
            path.step();
            RETURN_IF_ERROR(parse_path_styled(path, PathStyle::Mod));
            return ok_status();
          }));
    }
    // Otherwise `pub (u8, u16)`: the group is the field's type.
  }
  vis.tokens = in.since(start);
  return vis;
}

namespace {

// { fields }  |  ( fields ) where …;  |  where … { fields }  |  ;
// with `in` after the generic parameters.
Status parse_struct_body(ParseStream& in, Item& item) {
  Lookahead la(in);
  bool has_where = la.peek_ident("where");
  if (has_where) {
    ASSIGN_OR_RETURN(item.generics.where_clause, parse_where_tokens(in));
    // The clause has been consumed, so the lookahead is rebuilt to examine the token that now
    // follows it.
    la = Lookahead(in);
  }
  if (la.peek_group(Delimiter::Brace)) {
    ASSIGN_OR_RETURN(item.fields, parse_fields(in, true));
  } else if (!has_where && la.peek_group(Delimiter::Parenthesis)) {
    ASSIGN_OR_RETURN(item.fields, parse_fields(in, false));
    // A tuple struct has its where clause after the fields. This branch is closed once a leading
    // clause was read, so this assignment cannot overwrite one; with no `where` it stores an empty
    // slice.
    ASSIGN_OR_RETURN(item.generics.where_clause, parse_where_tokens(in));
    RETURN_IF_ERROR(in.expect_punct(';'));
  } else if (la.peek_punct(';')) {
    in.step();
    item.fields.kind = Fields::Kind::Unit;
  } else {
    return la.error();
  }
  return ok_status();
}

// { A, B(u8), C = 3, }
Status parse_variants(ParseStream& in, Item& item) {
  ASSIGN_OR_RETURN(const TokenTree* group, in.expect_group(Delimiter::Brace));
  item.variant_tokens = group->stream;
  RETURN_IF_ERROR(parse_group_terminated(
      *group, in, ',', [&item](ParseStream& elem) -> Status {
        ASSIGN_OR_RETURN(Variant variant, parse_variant(elem));
        item.variants.push_back(std::move(variant));
        return ok_status();
      }));
  return ok_status();
}

}  // namespace

// Reads one struct, enum or union and leaves anything after it in the stream; the overload taking
// a `TokenStream` also insists on reaching the end.
Result<Item> parse_item(ParseStream& in) {
  ParseStream start = in.fork();
  Item item;
  ASSIGN_OR_RETURN(item.attrs, parse_outer_attributes(in));
  ASSIGN_OR_RETURN(item.vis, parse_visibility(in));
  Lookahead la(in);
  if (la.peek_ident("struct")) {
    item.kind = Item::Kind::Struct;
  } else if (la.peek_ident("enum")) {
    item.kind = Item::Kind::Enum;
  } else if (la.peek_ident("union") && in.peek_plain_ident(1)) {
    item.kind = Item::Kind::Union;
  } else {
    return la.error();
  }
  in.step();
  ASSIGN_OR_RETURN(item.ident, in.parse_ident());
  ASSIGN_OR_RETURN(item.generics.params, parse_generic_params_tokens(in));
  if (item.kind == Item::Kind::Struct) {
    RETURN_IF_ERROR(parse_struct_body(in, item));
  } else {
    // Enums and unions take their where clause only before the body, unlike structs, which handle
    // both positions in `parse_struct_body`.
    ASSIGN_OR_RETURN(item.generics.where_clause, parse_where_tokens(in));
    if (item.kind == Item::Kind::Enum) {
      RETURN_IF_ERROR(parse_variants(in, item));
    } else {
      ASSIGN_OR_RETURN(item.fields, parse_fields(in, true));
    }
  }
  item.tokens = in.since(start);
  return item;
}

Result<Item> parse_item(const TokenStream& tokens) {
  // Items passed through a macro_rules `$item` arrive in an invisible group.
  if (tokens.size() == 1 && tokens[0].is_group() &&
      tokens[0].delimiter == Delimiter::None) {
    return parse_item(tokens[0].stream);
  }
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(Item item, parse_item(in));
  RETURN_IF_ERROR(in.expect_end());
  return item;
}

Result<TokenStream> parse_type_text(Str text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  // The parsed type is discarded; the call only checks that the whole text is one type before the
  // tokens are returned.
  RETURN_IF_ERROR(parse_type(tokens));
  return tokens;
}

Result<TokenTree> parse_ident_text(Str text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  ASSIGN_OR_RETURN(const TokenTree* ident, in.parse_ident());
  RETURN_IF_ERROR(in.expect_end());
  // `ident` points into the local `tokens`, so the tree is returned by value rather than by
  // pointer.
  return *ident;
}

Result<TokenTree> parse_int_literal_text(Str text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  const TokenTree* t = in.peek();
  // Checks only the first token: `x` fails here, while `3 4` passes and is refused by `expect_end`
  // below.
  if (t == nullptr || !t->is_literal() || !int_literal_value(*t))
    return in.expected("integer literal");
  TokenTree lit = in.step();
  RETURN_IF_ERROR(in.expect_end());
  return lit;
}

Result<TokenTree> parse_token_tree_text(Str text) {
  ASSIGN_OR_RETURN(TokenStream tokens, lex_call_site(text));
  ParseStream in(tokens);
  // Empty text is reported before `step()`, which needs a token to take. `(a b)` is a single tree
  // and passes; `a b` leaves `b` over and fails.
  if (in.at_end()) return in.expected("token tree");
  TokenTree tree = in.step();
  RETURN_IF_ERROR(in.expect_end());
  return tree;
}

// Succeeds for a list with any delimiter; the other two kinds get an error placed where the
// arguments were expected.
Status require_list(const Meta& meta) {
  switch (meta.kind) {
    case Meta::Kind::List:
      return ok_status();
    case Meta::Kind::Path:
      return error_spanned(meta.path.tokens,
                           "expected attribute arguments in parentheses: `" +
                               to_string(meta.path.tokens) + "(...)`");
    case Meta::Kind::NameValue: {
      // The path is the start of `meta.tokens`, so its length is the index of the `=`. For `a::b =
      // 1` the path is four tokens, as `::` counts as two, and `meta.tokens[4]` is the `=`.
      size_t eq = meta.path.tokens.size();
      Span span = eq < meta.tokens.size() ? meta.tokens[eq].span
                                          : first_span(meta.tokens);
      return error_at(span, "expected `(`");
    }
  }
  return ok_status();
}

// Calls `on_argument` for each comma-separated argument with the stream just after its path. For
// `a = 1, b` it runs first with `a`, at the `=`, and then with `b`; the callback has to read
// whatever follows the path itself.
Status parse_argument_list(
    const TokenStream& tokens,
    FunctionRef<Status(const Path&, ParseStream&)> on_argument) {
  ParseStream in(tokens);
  RETURN_IF_ERROR(parse_terminated(in, ',', [&](ParseStream& arg) -> Status {
    ASSIGN_OR_RETURN(Path path, parse_mod_style_path(arg));
    return on_argument(path, arg);
  }));
  return ok_status();
}

}  // namespace platform
