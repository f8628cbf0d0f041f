//! Compile-fail tests: every `tests/ui/NAME.rs` is compiled by rustc
//! against the freshly built macro, and its diagnostics, rendered in a
//! stable text form, must equal `tests/ui/NAME.stderr`.
//!
//! `BLESS=1 cargo test --test compile_fail` rewrites the `.stderr` files
//! from the current output; review the diff before committing it.
//!
//! The rendered form is one block per diagnostic. The macros' own
//! diagnostics are kept whole, because their wording and position are ours
//! to keep: a compile error (`compile_error!`, which carries no error code)
//! as its message, and an aborted expansion (rustc's "custom attribute
//! panicked", whose help line holds our message) as that message:
//!
//! ```text
//! error: <message>
//!  --> <line>:<col>-<end line>:<end col>
//!
//! abort: <message>
//!  --> <line>:<col>-<end line>:<end col>
//! ```
//!
//! A diagnostic that rustc writes itself is kept only as its code and its
//! primary span, since its wording changes between compiler versions (an
//! error by its `E` number, a lint by its name):
//!
//! ```text
//! error[E0599]
//!  --> <line>:<col>-<end line>:<end col>
//! ```
//!
//! Positions are 1-based and come from the primary span. The "aborting due
//! to" summary and warning counts are left out, and `unused` lints are
//! allowed so fixtures need not reference everything they declare. rustc
//! errors without a code (a syntax error, an unknown attribute) would be
//! taken for ours and compared by wording, so fixtures avoid them.

use std::collections::BTreeMap;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::time::SystemTime;

// ---------------------------------------------------------------------------
// Finding what cargo built.

struct Artifacts {
    rustc: String,
    deps: PathBuf,
    macro_lib: PathBuf,
    slimnum: PathBuf,
}

// Stable and nightly builds share the target directory, so the deps
// directory may hold a macro and a slimnum from each; rustc refuses crates
// that another compiler built. Every crate file carries the version line of
// the compiler that made it, so the newest file carrying `rustc_version`
// is the one to use.
fn newest(dir: &Path, prefix: &str, suffix: &str, rustc_version: &str) -> PathBuf {
    let mut best: Option<(SystemTime, PathBuf)> = None;
    for entry in fs::read_dir(dir).expect("read the deps directory") {
        let path = entry.expect("directory entry").path();
        let name = path
            .file_name()
            .and_then(|n| n.to_str())
            .unwrap_or_default();
        if !(name.starts_with(prefix) && name.ends_with(suffix)) {
            continue;
        }
        let modified = fs::metadata(&path)
            .and_then(|m| m.modified())
            .unwrap_or(SystemTime::UNIX_EPOCH);
        if best.as_ref().is_some_and(|(time, _)| modified <= *time) {
            continue;
        }
        let bytes = fs::read(&path).unwrap_or_default();
        let needle = rustc_version.as_bytes();
        if bytes.windows(needle.len()).any(|window| window == needle) {
            best = Some((modified, path));
        }
    }
    match best {
        Some((_, path)) => path,
        None => panic!(
            "no {}*{} built by {} in {}; was the crate built?",
            prefix,
            suffix,
            rustc_version,
            dir.display()
        ),
    }
}

fn artifacts() -> Artifacts {
    let exe = std::env::current_exe().expect("current_exe");
    let deps = exe
        .parent()
        .expect("the test executable lives in target/<profile>/deps")
        .to_path_buf();
    let rustc = option_env!("BITWEAVE_RUSTC").unwrap_or("rustc").to_string();
    let version = Command::new(&rustc)
        .arg("--version")
        .output()
        .unwrap_or_else(|error| panic!("cannot run {}: {}", rustc, error));
    let version = String::from_utf8_lossy(&version.stdout).trim().to_string();
    assert!(!version.is_empty(), "{} --version printed nothing", rustc);
    let dylib = format!(".{}", std::env::consts::DLL_EXTENSION);
    Artifacts {
        macro_lib: newest(
            &deps,
            &format!("{}bitweave-", std::env::consts::DLL_PREFIX),
            &dylib,
            &version,
        ),
        slimnum: newest(&deps, "libslimnum-", ".rlib", &version),
        rustc,
        deps,
    }
}

/// Compiles `source` as a library crate and returns rustc's diagnostics
/// in the rendered form.
fn compile(artifacts: &Artifacts, source: &Path, out_dir: &Path, env: &[(&str, &str)]) -> String {
    let stem = source
        .file_stem()
        .and_then(|s| s.to_str())
        .expect("fixture name");
    let crate_name: String = stem
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let output = Command::new(&artifacts.rustc)
        .args([
            "--edition",
            "2021",
            "--crate-type",
            "lib",
            "--emit=metadata",
            "--error-format=json",
        ])
        .args(["-A", "unused"])
        .arg("--crate-name")
        .arg(&crate_name)
        .arg("-o")
        .arg(out_dir.join(format!("lib{}.rmeta", crate_name)))
        .arg("--extern")
        .arg(format!("bitweave={}", artifacts.macro_lib.display()))
        .arg("--extern")
        .arg(format!("slimnum={}", artifacts.slimnum.display()))
        .arg("-L")
        .arg(format!("dependency={}", artifacts.deps.display()))
        .arg(source)
        .env_remove("RUST_BACKTRACE")
        .env_remove("RUSTFLAGS")
        .envs(env.iter().copied())
        .output()
        .unwrap_or_else(|error| panic!("cannot run {}: {}", artifacts.rustc, error));
    render(&String::from_utf8_lossy(&output.stderr))
}

// ---------------------------------------------------------------------------
// Rendering rustc's JSON diagnostics.

fn render(stderr: &str) -> String {
    let mut text = String::new();
    for line in stderr.lines() {
        let line = line.trim();
        if line.is_empty() {
            continue;
        }
        let Some(value) = Json::parse(line) else {
            // Not JSON: rustc itself crashed or printed something raw.
            text.push_str(&format!("raw: {}\n", line));
            continue;
        };
        if value.get("$message_type").and_then(Json::as_str) != Some("diagnostic") {
            continue;
        }
        let message = value
            .get("message")
            .and_then(Json::as_str)
            .unwrap_or_default();
        let level = value
            .get("level")
            .and_then(Json::as_str)
            .unwrap_or_default();
        let spans = value.get("spans").and_then(Json::as_array).unwrap_or(&[]);
        // Summaries: "aborting due to …", "N warnings emitted" and the
        // "For more information about this error" notes.
        if spans.is_empty()
            && (level == "failure-note"
                || message.starts_with("aborting due to")
                || (level == "warning"
                    && message.contains("warning")
                    && message.ends_with("emitted")))
        {
            continue;
        }
        let code = value
            .get("code")
            .and_then(|code| code.get("code"))
            .and_then(Json::as_str);
        let children = value
            .get("children")
            .and_then(Json::as_array)
            .unwrap_or(&[]);
        let abort_message = children.iter().find_map(|child| {
            if child.get("level").and_then(Json::as_str) != Some("help") {
                return None;
            }
            child
                .get("message")
                .and_then(Json::as_str)
                .and_then(|m| m.strip_prefix("message: "))
        });
        match (code, abort_message) {
            (Some(code), _) => text.push_str(&format!("{}[{}]\n", level, code)),
            (None, Some(abort)) => text.push_str(&format!("abort: {}\n", abort)),
            (None, None) => text.push_str(&format!("{}: {}\n", level, message)),
        }
        if let Some(span) = spans
            .iter()
            .find(|s| s.get("is_primary").and_then(Json::as_bool) == Some(true))
        {
            let n = |key: &str| span.get(key).and_then(Json::as_u64).unwrap_or(0);
            text.push_str(&format!(
                " --> {}:{}-{}:{}\n",
                n("line_start"),
                n("column_start"),
                n("line_end"),
                n("column_end")
            ));
        }
        text.push('\n');
    }
    text
}

/// Just enough JSON for rustc's diagnostics.
#[derive(Debug)]
enum Json {
    Null,
    Bool(bool),
    Number(f64),
    String(String),
    Array(Vec<Json>),
    Object(BTreeMap<String, Json>),
}

impl Json {
    fn parse(text: &str) -> Option<Json> {
        let mut parser = JsonParser {
            bytes: text.as_bytes(),
            at: 0,
        };
        let value = parser.value()?;
        parser.skip_ws();
        (parser.at == parser.bytes.len()).then_some(value)
    }
    fn get(&self, key: &str) -> Option<&Json> {
        match self {
            Json::Object(map) => map.get(key),
            _ => None,
        }
    }
    fn as_str(&self) -> Option<&str> {
        match self {
            Json::String(s) => Some(s),
            _ => None,
        }
    }
    fn as_bool(&self) -> Option<bool> {
        match self {
            Json::Bool(b) => Some(*b),
            _ => None,
        }
    }
    fn as_u64(&self) -> Option<u64> {
        match self {
            Json::Number(n) if *n >= 0.0 => Some(*n as u64),
            _ => None,
        }
    }
    fn as_array(&self) -> Option<&[Json]> {
        match self {
            Json::Array(items) => Some(items),
            _ => None,
        }
    }
}

struct JsonParser<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl JsonParser<'_> {
    fn skip_ws(&mut self) {
        while self.at < self.bytes.len() && self.bytes[self.at].is_ascii_whitespace() {
            self.at += 1;
        }
    }
    fn eat(&mut self, byte: u8) -> bool {
        self.skip_ws();
        if self.bytes.get(self.at) == Some(&byte) {
            self.at += 1;
            true
        } else {
            false
        }
    }
    fn keyword(&mut self, word: &str, value: Json) -> Option<Json> {
        if self.bytes[self.at..].starts_with(word.as_bytes()) {
            self.at += word.len();
            Some(value)
        } else {
            None
        }
    }
    // Objects and arrays nest only a few levels in rustc's output, so
    // recursion is fine here.
    fn value(&mut self) -> Option<Json> {
        self.skip_ws();
        match *self.bytes.get(self.at)? {
            b'n' => self.keyword("null", Json::Null),
            b't' => self.keyword("true", Json::Bool(true)),
            b'f' => self.keyword("false", Json::Bool(false)),
            b'"' => self.string().map(Json::String),
            b'[' => {
                self.at += 1;
                let mut items = Vec::new();
                if self.eat(b']') {
                    return Some(Json::Array(items));
                }
                loop {
                    items.push(self.value()?);
                    if self.eat(b']') {
                        return Some(Json::Array(items));
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            b'{' => {
                self.at += 1;
                let mut map = BTreeMap::new();
                if self.eat(b'}') {
                    return Some(Json::Object(map));
                }
                loop {
                    self.skip_ws();
                    let key = self.string()?;
                    if !self.eat(b':') {
                        return None;
                    }
                    let value = self.value()?;
                    map.insert(key, value);
                    if self.eat(b'}') {
                        return Some(Json::Object(map));
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            _ => {
                let start = self.at;
                while self.at < self.bytes.len()
                    && matches!(
                        self.bytes[self.at],
                        b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9'
                    )
                {
                    self.at += 1;
                }
                std::str::from_utf8(&self.bytes[start..self.at])
                    .ok()?
                    .parse()
                    .ok()
                    .map(Json::Number)
            }
        }
    }
    fn string(&mut self) -> Option<String> {
        if self.bytes.get(self.at) != Some(&b'"') {
            return None;
        }
        self.at += 1;
        let mut out: Vec<u8> = Vec::new();
        loop {
            let byte = *self.bytes.get(self.at)?;
            self.at += 1;
            match byte {
                b'"' => return String::from_utf8(out).ok(),
                b'\\' => {
                    let escape = *self.bytes.get(self.at)?;
                    self.at += 1;
                    let ch = match escape {
                        b'n' => '\n',
                        b't' => '\t',
                        b'r' => '\r',
                        b'b' => '\u{8}',
                        b'f' => '\u{c}',
                        b'/' => '/',
                        b'\\' => '\\',
                        b'"' => '"',
                        b'u' => {
                            let mut code = self.hex4()?;
                            if (0xD800..0xDC00).contains(&code) {
                                // A surrogate pair: `\uD83D\uDE00`.
                                if self.bytes.get(self.at..self.at + 2) != Some(b"\\u") {
                                    return None;
                                }
                                self.at += 2;
                                let low = self.hex4()?;
                                code = 0x10000
                                    + ((code - 0xD800) << 10)
                                    + (low.checked_sub(0xDC00)?);
                            }
                            char::from_u32(code)?
                        }
                        _ => return None,
                    };
                    let mut buf = [0u8; 4];
                    out.extend_from_slice(ch.encode_utf8(&mut buf).as_bytes());
                }
                _ => out.push(byte),
            }
        }
    }
    fn hex4(&mut self) -> Option<u32> {
        let digits = std::str::from_utf8(self.bytes.get(self.at..self.at + 4)?).ok()?;
        self.at += 4;
        u32::from_str_radix(digits, 16).ok()
    }
}

// ---------------------------------------------------------------------------
// The tests.

fn scratch_dir(name: &str) -> PathBuf {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join(name);
    fs::create_dir_all(&dir).expect("create the scratch directory");
    dir
}

fn both_sides(name: &str, expected: &str, actual: &str) -> String {
    let mut text = format!("--- {} ---\n", name);
    let expected_lines: Vec<&str> = expected.lines().collect();
    let actual_lines: Vec<&str> = actual.lines().collect();
    let first_difference = expected_lines
        .iter()
        .zip(actual_lines.iter())
        .position(|(e, a)| e != a)
        .unwrap_or(expected_lines.len().min(actual_lines.len()));
    text.push_str(&format!(
        "first difference at line {}\n",
        first_difference + 1
    ));
    text.push_str("expected:\n");
    for line in &expected_lines {
        text.push_str(&format!("  | {}\n", line));
    }
    text.push_str("actual:\n");
    for line in &actual_lines {
        text.push_str(&format!("  | {}\n", line));
    }
    text
}

#[test]
fn ui() {
    let ui_dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("tests/ui");
    let mut fixtures: Vec<PathBuf> = fs::read_dir(&ui_dir)
        .expect("read tests/ui")
        .map(|entry| entry.expect("directory entry").path())
        .filter(|path| path.extension().and_then(|e| e.to_str()) == Some("rs"))
        .collect();
    fixtures.sort();
    assert!(!fixtures.is_empty(), "no fixtures in {}", ui_dir.display());

    let artifacts = artifacts();
    let out_dir = scratch_dir("ui");
    let bless = std::env::var_os("BLESS").is_some_and(|v| !v.is_empty() && v != "0");
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    let workers = std::thread::available_parallelism()
        .map_or(4, |n| n.get())
        .min(fixtures.len());

    std::thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let index = next.fetch_add(1, Ordering::Relaxed);
                let Some(fixture) = fixtures.get(index) else {
                    break;
                };
                let actual = compile(&artifacts, fixture, &out_dir, &[]);
                let expected_path = fixture.with_extension("stderr");
                let name = fixture
                    .file_name()
                    .and_then(|n| n.to_str())
                    .unwrap_or_default()
                    .to_string();
                if bless {
                    fs::write(&expected_path, &actual).expect("write the .stderr file");
                    continue;
                }
                match fs::read_to_string(&expected_path) {
                    Ok(expected) if expected == actual => {}
                    Ok(expected) => failures
                        .lock()
                        .unwrap()
                        .push(both_sides(&name, &expected, &actual)),
                    Err(_) => failures.lock().unwrap().push(format!(
                        "--- {} ---\nmissing {} (run with BLESS=1 to create it); actual:\n{}",
                        name,
                        expected_path.display(),
                        actual
                    )),
                }
            });
        }
    });

    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        panic!(
            "{} of {} ui fixtures differ:\n\n{}",
            failures.len(),
            fixtures.len(),
            failures.join("\n")
        );
    }
}

/// Tokens nested far deeper than the core accepts must cross the bridge
/// without overflowing the stack (rustc's own parser needs a larger stack
/// than the default for this depth, so it gets one), and come back as the
/// nesting error at the 257th group.
#[test]
fn deep_nesting_is_refused_without_overflow() {
    let depth = 50_000;
    let source = format!(
        "use bitweave::bitfield;\n#[bitfield(u32, default = {}{})]\npub struct Deep;\n",
        "(".repeat(depth),
        ")".repeat(depth)
    );
    let dir = scratch_dir("deep");
    let path = dir.join("deep_nesting.rs");
    fs::write(&path, source).expect("write the fixture");
    let rendered = compile(
        &artifacts(),
        &path,
        &dir,
        &[("RUST_MIN_STACK", "268435456")],
    );
    // `#[bitfield(u32, default = ` takes 26 columns, so group k opens at
    // column 26 + k and its closing parenthesis ends before 28 + 2 * depth - k.
    let k = 257;
    assert_eq!(
        rendered,
        format!(
            "error: nesting of delimiters is deeper than 256 levels\n --> 2:{}-2:{}\n\n",
            26 + k,
            28 + 2 * depth - k
        ),
        "unexpected diagnostics:\n{}",
        rendered
    );
}
