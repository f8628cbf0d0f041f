//! Attribute macros for bitfield structs and bit-sized enums.
//!
//! The macro logic lives in a C++ core (`src/**/*.cpp`, linked statically).
//! This file is only the bridge: it flattens the compiler's token streams
//! into a byte buffer, calls the core through one C function and rebuilds
//! the answer as a token stream, mapping span ids back to real spans.
//!
//! Wire format (little-endian; the C++ side is `src/platform/wire.h`):
//!
//! ```text
//! stream  := u32 count, tree*count            (top-level trees)
//! tree    := u8 tag, u32 span id, payload
//!   tag 0 ident:   u8 raw (0/1), u32 len, utf-8 name without `r#`
//!   tag 1 punct:   u8 char, u8 spacing (0 alone, 1 joint)
//!   tag 2 literal: u32 len, text as `Literal::to_string()` prints it
//!   tag 3 group:   u8 delimiter (0 paren, 1 brace, 2 bracket, 3 none),
//!                  u32 child count, tree*count
//!   tag 4 text:    u32 len, source text of one or more trees (span id 0)
//! output  := u8 kind; kind 0: stream; kind 1: u32 len, abort message
//! ```
//!
//! Counts are of records. Only the output carries text: the core sends
//! each run of trees that are all at the call site as one text record, so
//! that one `parse` stands for what would otherwise be a compiler call per
//! token (each `Ident::new`, `Punct::new`, `set_span` and `Group::new` is
//! a round trip into the compiler). Parsed text has call-site spans, the
//! same as span id 0.
//!
//! Span id 0 is the call site; every input token (groups included) gets
//! the next id, an index into the table that maps ids back to spans.
//! Neither direction recurses: token nesting is only bounded by the
//! compiler, so both walk with an explicit stack.

use proc_macro::{Delimiter, Group, Ident, Punct, Spacing, Span, TokenStream, TokenTree};

// The C++ core's ABI (src/ffi.cpp). `bitweave_expand` returns 0 with a
// malloc'd answer in `out`, or nonzero when no answer could be made.
extern "C" {
    fn bitweave_expand(
        macro_kind: u32,
        args: *const u8,
        args_len: usize,
        item: *const u8,
        item_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> i32;
    fn bitweave_free(data: *mut u8, len: usize);
}

const KIND_BITFIELD: u32 = 0;
const KIND_BITENUM: u32 = 1;

/// Defines a bitfield: `#[bitfield(<base-data-type>, default = 0)]`
/// `<base-data-type>` is a data type like [`u32`] which is used to represent all the bits of the bitfield.
/// `default` is an optional default when the bitfield is created
#[proc_macro_attribute]
pub fn bitfield(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(KIND_BITFIELD, args, item)
}

/// Defines a bitenum: `#[bitenum(<base-data-type>, exhaustive = true)]`
/// `<base-data-type>` is a data type like [`u2`] or [`u8`]
/// which is used as the storage type when in in bitfields.
/// `exhaustive` specifies whether the bitenum includes all possible value of the
/// given base data type (for example, a bitenum over [`u2`] with 4 values is exhaustive)
/// [`u2`]: slimnum::u2
// `slimnum` is no dependency of this crate, so rustdoc cannot resolve the
// link; the text is for readers of the users' docs.
#[allow(rustdoc::broken_intra_doc_links)]
#[proc_macro_attribute]
pub fn bitenum(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(KIND_BITENUM, args, item)
}

fn expand(kind: u32, args: TokenStream, item: TokenStream) -> TokenStream {
    let mut spans = vec![Span::call_site()];
    let args = encode(args, &mut spans);
    let item = encode(item, &mut spans);

    let mut out: *mut u8 = std::ptr::null_mut();
    let mut out_len: usize = 0;
    // SAFETY: both inputs are live buffers of the given lengths; the core
    // writes `out`/`out_len` only on success and never keeps the inputs.
    let code = unsafe {
        bitweave_expand(
            kind,
            args.as_ptr(),
            args.len(),
            item.as_ptr(),
            item.len(),
            &mut out,
            &mut out_len,
        )
    };
    if code != 0 || out.is_null() {
        panic!(
            "bitweave internal error: the expansion failed (code {}), most likely out of memory",
            code
        );
    }
    // SAFETY: on success `out` points to `out_len` initialised bytes that
    // stay valid until `bitweave_free`.
    let answer = unsafe { std::slice::from_raw_parts(out, out_len) }.to_vec();
    // SAFETY: the buffer came from `bitweave_expand` and is freed once.
    unsafe { bitweave_free(out, out_len) };

    match decode_answer(&answer, &spans) {
        Ok(Answer::Tokens(tokens)) => tokens,
        Ok(Answer::Abort(message)) => panic!("{}", message),
        Err(reason) => panic!(
            "bitweave internal error: malformed answer from the core: {}",
            reason
        ),
    }
}

fn put_u32(buffer: &mut Vec<u8>, value: u32) {
    buffer.extend_from_slice(&value.to_le_bytes());
}

fn put_len(buffer: &mut Vec<u8>, len: usize) {
    put_u32(
        buffer,
        u32::try_from(len).expect("token stream too large for the wire format"),
    );
}

fn new_span_id(spans: &mut Vec<Span>, span: Span) -> u32 {
    let id = u32::try_from(spans.len()).expect("too many tokens for the span table");
    spans.push(span);
    id
}

// Each frame is a stream being written and the position of its count,
// which is patched when the stream ends.
fn encode(stream: TokenStream, spans: &mut Vec<Span>) -> Vec<u8> {
    let mut buffer = Vec::new();
    let mut stack: Vec<(proc_macro::token_stream::IntoIter, usize, u32)> = Vec::new();
    put_u32(&mut buffer, 0);
    stack.push((stream.into_iter(), 0, 0));
    while let Some(frame) = stack.last_mut() {
        let Some(tree) = frame.0.next() else {
            let (_, count_at, count) = stack.pop().expect("frame");
            buffer[count_at..count_at + 4].copy_from_slice(&count.to_le_bytes());
            continue;
        };
        frame.2 += 1;
        match tree {
            TokenTree::Ident(ident) => {
                buffer.push(0);
                put_u32(&mut buffer, new_span_id(spans, ident.span()));
                let text = ident.to_string();
                let (raw, name) = match text.strip_prefix("r#") {
                    Some(name) => (1u8, name.to_string()),
                    None => (0u8, text),
                };
                buffer.push(raw);
                put_len(&mut buffer, name.len());
                buffer.extend_from_slice(name.as_bytes());
            }
            TokenTree::Punct(punct) => {
                buffer.push(1);
                put_u32(&mut buffer, new_span_id(spans, punct.span()));
                // Punctuation is ASCII, so one byte holds it.
                buffer.push(punct.as_char() as u8);
                buffer.push(match punct.spacing() {
                    Spacing::Joint => 1,
                    _ => 0,
                });
            }
            TokenTree::Literal(literal) => {
                buffer.push(2);
                put_u32(&mut buffer, new_span_id(spans, literal.span()));
                let text = literal.to_string();
                put_len(&mut buffer, text.len());
                buffer.extend_from_slice(text.as_bytes());
            }
            TokenTree::Group(group) => {
                buffer.push(3);
                put_u32(&mut buffer, new_span_id(spans, group.span()));
                buffer.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                let count_at = buffer.len();
                put_u32(&mut buffer, 0);
                stack.push((group.stream().into_iter(), count_at, 0));
            }
        }
    }
    buffer
}

enum Answer {
    Tokens(TokenStream),
    Abort(String),
}

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, len: usize) -> Result<&'a [u8], String> {
        if self.bytes.len() - self.at < len {
            return Err(format!("truncated at byte {}", self.at));
        }
        let slice = &self.bytes[self.at..self.at + len];
        self.at += len;
        Ok(slice)
    }
    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }
    fn u32(&mut self) -> Result<u32, String> {
        let bytes = self.take(4)?;
        Ok(u32::from_le_bytes([bytes[0], bytes[1], bytes[2], bytes[3]]))
    }
    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()? as usize;
        std::str::from_utf8(self.take(len)?)
            .map_err(|_| format!("invalid utf-8 before byte {}", self.at))
    }
}

fn decode_answer(bytes: &[u8], spans: &[Span]) -> Result<Answer, String> {
    let mut reader = Reader { bytes, at: 0 };
    let answer = match reader.u8()? {
        0 => Answer::Tokens(decode_stream(&mut reader, spans)?),
        1 => Answer::Abort(reader.text()?.to_string()),
        kind => return Err(format!("unknown answer kind {}", kind)),
    };
    if reader.at != bytes.len() {
        return Err(format!("{} trailing bytes", bytes.len() - reader.at));
    }
    Ok(answer)
}

// A group being filled: its trees so far (text records arrive as whole
// streams, which `parts` keeps in order with the single trees between
// them), how many records are still to come, and the delimiter and span it
// gets when complete.
struct Frame {
    parts: Vec<TokenStream>,
    trees: Vec<TokenTree>,
    remaining: u32,
    delimiter: Delimiter,
    span: Span,
}

impl Frame {
    fn new(remaining: u32, delimiter: Delimiter, span: Span) -> Frame {
        Frame {
            parts: Vec::new(),
            trees: Vec::new(),
            remaining,
            delimiter,
            span,
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            let trees: TokenStream = self.trees.drain(..).collect();
            self.parts.push(trees);
        }
        self.parts.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.parts.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            let trees: TokenStream = self.trees.drain(..).collect();
            self.parts.push(trees);
        }
        self.parts.into_iter().collect()
    }
}

fn decode_stream(reader: &mut Reader, spans: &[Span]) -> Result<TokenStream, String> {
    // Ids the core did not get from us (it has none of its own) fall back
    // to the call site rather than failing the expansion.
    let span_of = |id: u32| {
        spans
            .get(id as usize)
            .copied()
            .unwrap_or_else(Span::call_site)
    };
    let count = reader.u32()?;
    let mut stack = vec![Frame::new(count, Delimiter::None, Span::call_site())];
    loop {
        let frame = stack.last_mut().expect("frame");
        if frame.remaining == 0 {
            let done = stack.pop().expect("frame");
            let (delimiter, span) = (done.delimiter, done.span);
            let stream = done.finish();
            match stack.last_mut() {
                None => return Ok(stream),
                Some(parent) => {
                    let mut group = Group::new(delimiter, stream);
                    group.set_span(span);
                    parent.trees.push(TokenTree::Group(group));
                    continue;
                }
            }
        }
        frame.remaining -= 1;
        let tag = reader.u8()?;
        let span = span_of(reader.u32()?);
        match tag {
            0 => {
                let raw = reader.u8()?;
                let name = reader.text()?;
                let ident = if raw == 1 {
                    Ident::new_raw(name, span)
                } else {
                    Ident::new(name, span)
                };
                frame.trees.push(TokenTree::Ident(ident));
            }
            1 => {
                let ch = reader.u8()? as char;
                let spacing = if reader.u8()? == 1 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                frame.trees.push(TokenTree::Punct(punct));
            }
            2 => {
                let text = reader.text()?;
                push_literal(&mut frame.trees, text, span)?;
            }
            3 => {
                let delimiter = match reader.u8()? {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    other => return Err(format!("unknown delimiter {}", other)),
                };
                let remaining = reader.u32()?;
                stack.push(Frame::new(remaining, delimiter, span));
            }
            4 => {
                let text = reader.text()?;
                let parsed: TokenStream = text
                    .parse()
                    .map_err(|_| format!("text `{}` does not lex", text))?;
                frame.push_stream(parsed);
            }
            other => return Err(format!("unknown token tag {}", other)),
        }
    }
}

// The compiler parses a literal's text for us. A negative number lexes as
// `-` and the literal; both are kept, with the literal's span.
fn push_literal(trees: &mut Vec<TokenTree>, text: &str, span: Span) -> Result<(), String> {
    let parsed: TokenStream = text
        .parse()
        .map_err(|_| format!("literal `{}` does not lex", text))?;
    let start = trees.len();
    for mut tree in parsed {
        tree.set_span(span);
        trees.push(tree);
    }
    let lexed = &trees[start..];
    let well_formed = match lexed {
        [TokenTree::Literal(_)] => true,
        [TokenTree::Punct(minus), TokenTree::Literal(_)] => minus.as_char() == '-',
        _ => false,
    };
    if !well_formed {
        return Err(format!("`{}` is not one literal", text));
    }
    Ok(())
}
