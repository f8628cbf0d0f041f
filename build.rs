//! Builds the C++ core into a static archive that the macro crate links.
//!
//! No build-time crates: the compiler is invoked directly, one process per
//! translation unit, as many at a time as cargo grants jobs. Most of a
//! file's compile time goes to the standard headers and to the inline
//! library code they instantiate, which every file would parse and
//! optimise again; so the sources are compiled in a few groups (`GROUPS`),
//! each one translation unit that includes its members. An object is
//! reused when it is newer than its sources, every header and this script.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::time::SystemTime;

// The translation units of the core, by path under `src/`. Each group is
// one translation unit that includes its members, so the standard headers
// and the library code they instantiate are compiled once per group rather
// than once per file. Files that share much of that code (the expression
// and item parsers; the bitfield driver and its code generator) save the
// most together. Splitting further costs CPU, merging further costs wall
// time: the groups are balanced by measured compile time so that the
// critical path of a clean build does not grow.
//
// Members share one translation unit: a name in an anonymous namespace must
// be unique within its group, or the second definition fails to compile (or,
// with other parameter types, silently overloads the first). A source in no
// group (a new file, say) is compiled on its own; a member that no longer
// exists is skipped.
const GROUPS: &[(&str, &[&str])] = &[
    (
        "tokens",
        &[
            "platform/token_tree.cpp",
            "platform/lexer.cpp",
            "platform/error.cpp",
            "platform/int128.cpp",
        ],
    ),
    (
        "wire",
        &["platform/wire.cpp", "bit_size.cpp", "expand.cpp", "ffi.cpp"],
    ),
    ("stream", &["platform/parse_stream.cpp"]),
    (
        "syntax",
        &["platform/syntax_exprs.cpp", "platform/syntax_items.cpp"],
    ),
    ("types", &["platform/syntax_types.cpp"]),
    ("parsing", &["bitfield/parsing.cpp"]),
    ("bitfield", &["bitfield/mod.cpp", "bitfield/codegen.cpp"]),
    ("quote", &["platform/quote.cpp", "bitenum.cpp"]),
];

// One compiler run: its object, and its sources (the single file, or the
// members of a group, which a generated file in the object directory
// includes).
struct Unit {
    object: PathBuf,
    sources: Vec<PathBuf>,
}

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src_dir = manifest_dir.join("src");

    let mut sources = Vec::new();
    let mut headers = Vec::new();
    collect(&src_dir, &mut sources, &mut headers);
    sources.sort();
    headers.sort();

    let obj_dir = out_dir.join("obj");
    fs::create_dir_all(&obj_dir).expect("cannot create the object directory");

    let newest_input = headers
        .iter()
        .chain(std::iter::once(&manifest_dir.join("build.rs")))
        .filter_map(|path| modified(path))
        .max()
        .unwrap_or(SystemTime::UNIX_EPOCH);

    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_string());
    let mut cxx_words = cxx.split_whitespace();
    let cxx_program = cxx_words.next().unwrap_or("c++").to_string();
    let cxx_prefix_args: Vec<String> = cxx_words.map(str::to_string).collect();

    // The core follows the optimisation level cargo asks for, at most -O2,
    // but never below -O1: a dev build compiles the host's proc macros
    // unoptimised, and the core at -O0 expands four to six times slower, which
    // every user pays on every build, while -O1 costs the clean build of
    // this crate only a tenth more compile time.
    let opt = match env::var("OPT_LEVEL").as_deref() {
        Ok("0") | Ok("1") | Err(_) => "-O1",
        Ok("s") | Ok("z") => "-Os",
        Ok(_) => "-O2",
    };

    // BITWEAVE_SANITIZE=1 builds the core under ASan and UBSan for the
    // sanitized test run (scripts/cargo-test-sanitized). Undefined behaviour
    // must stop rustc rather than print and go on, or a test that only
    // compares the expansion would still pass.
    let sanitize = env::var("BITWEAVE_SANITIZE").is_ok_and(|v| !v.is_empty() && v != "0");
    let sanitize_args: &[&str] = if sanitize {
        &[
            "-fsanitize=address,undefined",
            "-fno-sanitize-recover=undefined",
            "-fno-omit-frame-pointer",
            "-g",
            "-D_GLIBCXX_ASSERTIONS",
        ]
    } else {
        &[]
    };

    // Two GCC settings for the grouped translation units. GCC collects its
    // garbage whenever its heap has grown by a third since the last
    // collection; a group's compile stays below a few hundred megabytes, so
    // collecting only past 256 MiB saves about a tenth of the compile time
    // and leaves the objects byte for byte the same. And GCC caps the growth
    // from inlining in a unit it deems large, which a group is and a single
    // file is not: without a higher threshold, functions that each file
    // inlined become calls in the group, and the expansion runs about one
    // per cent more instructions.
    let version = compiler_version(&cxx_program, &cxx_prefix_args);
    let is_gcc = version.contains("Free Software Foundation");
    let gcc_args: &[&str] = if is_gcc {
        &[
            "--param=ggc-min-expand=100",
            "--param=ggc-min-heapsize=262144",
            "--param=large-unit-insns=1000000",
        ]
    } else {
        &[]
    };

    // Objects made by another compiler or other flags are all stale.
    let mut command_line = format!(
        "{} {} -std=c++20 {} -fPIC -pipe",
        cxx_program,
        cxx_prefix_args.join(" "),
        opt
    );
    for arg in gcc_args.iter().chain(sanitize_args) {
        command_line.push(' ');
        command_line.push_str(arg);
    }
    let stamp = obj_dir.join("command-line");
    let same_command = fs::read_to_string(&stamp).is_ok_and(|old| old == command_line);
    if !same_command {
        let _ = fs::remove_file(&stamp);
    }

    let units = plan_units(&src_dir, &sources, &obj_dir);
    let mut jobs = Vec::new();
    let mut objects = Vec::new();
    for unit in units {
        objects.push(unit.object.clone());
        let fresh = modified(&unit.object).is_some_and(|obj| {
            same_command
                && obj > newest_input
                && unit
                    .sources
                    .iter()
                    .all(|source| modified(source).is_some_and(|src| obj > src))
        });
        if !fresh {
            let input = unity_source(&unit);
            jobs.push((input, unit));
        }
    }

    // Largest units first: they set the critical path of a clean build.
    jobs.sort_by_key(|(_, unit)| std::cmp::Reverse(source_bytes(&unit.sources)));

    let parallel = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| std::thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(4)
        .max(1);

    // Compiler output goes to a log file per source rather than a pipe, so
    // a chatty compiler cannot block on a full pipe while we poll.
    let mut running: Vec<(PathBuf, PathBuf, Child)> = Vec::new();
    let mut failures = Vec::new();
    let mut pending = jobs.into_iter();
    loop {
        while running.len() < parallel {
            let Some((source, unit)) = pending.next() else {
                break;
            };
            let object = unit.object;
            let log = object.with_extension("log");
            let log_file = fs::File::create(&log).unwrap_or_else(|error| {
                fail(&format!("cannot create {}: {}", log.display(), error))
            });
            let log_err = log_file.try_clone().expect("duplicate the log file handle");
            let mut command = Command::new(&cxx_program);
            command
                .args(&cxx_prefix_args)
                .args(["-std=c++20", opt, "-fPIC", "-pipe"])
                .args(gcc_args)
                .args(sanitize_args)
                .arg("-I")
                .arg(&src_dir)
                .arg("-c")
                .arg(&source)
                .arg("-o")
                .arg(&object)
                .stdin(Stdio::null())
                .stdout(Stdio::from(log_file))
                .stderr(Stdio::from(log_err));
            match command.spawn() {
                Ok(child) => running.push((source, log, child)),
                Err(error) => fail(&format!(
                    "cannot run the C++ compiler `{}` ({}); set CXX to a C++20 compiler",
                    cxx_program, error
                )),
            }
        }
        if running.is_empty() {
            break;
        }
        let mut finished = None;
        for (index, (_, _, child)) in running.iter_mut().enumerate() {
            match child.try_wait() {
                Ok(Some(status)) => {
                    finished = Some((index, status));
                    break;
                }
                Ok(None) => {}
                Err(error) => fail(&format!("waiting for the C++ compiler failed: {}", error)),
            }
        }
        match finished {
            Some((index, status)) => {
                let (source, log, _) = running.remove(index);
                if !status.success() {
                    let text = fs::read_to_string(&log).unwrap_or_default();
                    failures.push((source, status, text));
                }
            }
            None => std::thread::sleep(std::time::Duration::from_millis(5)),
        }
    }
    if !failures.is_empty() {
        let mut message = String::new();
        for (source, status, text) in &failures {
            message.push_str(&format!(
                "\n`{}` failed on {} ({}):\n{}",
                cxx_program,
                source.display(),
                status,
                text
            ));
        }
        fail(&format!(
            "compiling the C++ core with `{}` failed (it needs a C++20 compiler such as g++ 12 or clang 14; set CXX to choose one):{}",
            cxx_program, message
        ));
    }

    fs::write(&stamp, &command_line).expect("write the command-line stamp");

    // A fresh archive, so objects of deleted sources do not linger.
    let archive = out_dir.join("libbitweave_core.a");
    let _ = fs::remove_file(&archive);
    let ar: OsString = env::var_os("AR").unwrap_or_else(|| "ar".into());
    let output = Command::new(&ar)
        .arg("crs")
        .arg(&archive)
        .args(&objects)
        .output()
        .unwrap_or_else(|error| fail(&format!("cannot run `{}`: {}", ar.to_string_lossy(), error)));
    if !output.status.success() {
        fail(&format!(
            "`{} crs` failed:\n{}",
            ar.to_string_lossy(),
            String::from_utf8_lossy(&output.stderr)
        ));
    }

    // Printed only once the core is built: cargo shows a failed script's
    // output in full, and its error must not come after some forty of
    // these lines.
    println!("cargo:rerun-if-changed=build.rs");
    for file in sources.iter().chain(headers.iter()) {
        println!("cargo:rerun-if-changed={}", file.display());
    }
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=AR");
    println!("cargo:rerun-if-env-changed=BITWEAVE_SANITIZE");
    // The compile-fail harness runs the same rustc that built the macro.
    if let Some(rustc) = env::var_os("RUSTC") {
        println!("cargo:rustc-env=BITWEAVE_RUSTC={}", rustc.to_string_lossy());
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=bitweave_core");
    if sanitize {
        link_sanitizer_runtimes(&cxx_program, &cxx_prefix_args, &version);
    }
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if target_os == "macos" || target_os == "ios" || target_os == "freebsd" {
        println!("cargo:rustc-link-lib=dylib=c++");
    } else {
        println!("cargo:rustc-link-lib=dylib=stdc++");
    }
}

// The macro is a shared object, and neither compiler links sanitizer
// runtimes into one: it names them here. rustc dlopens the macro long after
// start-up, so the ASan runtime must also be preloaded into rustc
// (LD_PRELOAD); scripts/cargo-test-sanitized does that.
fn link_sanitizer_runtimes(cxx_program: &str, cxx_prefix_args: &[String], version: &str) {
    if version.contains("clang") {
        // clang's shared ASan runtime carries the UBSan handlers too.
        let runtime = "libclang_rt.asan-x86_64.so";
        let output = Command::new(cxx_program)
            .args(cxx_prefix_args)
            .arg(format!("-print-file-name={}", runtime))
            .output()
            .unwrap_or_else(|error| fail(&format!("cannot run `{}`: {}", cxx_program, error)));
        let path = PathBuf::from(String::from_utf8_lossy(&output.stdout).trim());
        let Some(dir) = path
            .parent()
            .filter(|_| path.is_absolute() && path.exists())
        else {
            fail(&format!(
                "BITWEAVE_SANITIZE: `{}` does not know where {} is",
                cxx_program, runtime
            ))
        };
        println!("cargo:rustc-link-search=native={}", dir.display());
        println!("cargo:rustc-link-lib=dylib=clang_rt.asan-x86_64");
    } else {
        println!("cargo:rustc-link-lib=dylib=asan");
        println!("cargo:rustc-link-lib=dylib=ubsan");
    }
}

// What `--version` prints, or nothing when the compiler cannot be run
// (compiling then reports that).
fn compiler_version(cxx_program: &str, cxx_prefix_args: &[String]) -> String {
    Command::new(cxx_program)
        .args(cxx_prefix_args)
        .arg("--version")
        .output()
        .map(|output| String::from_utf8_lossy(&output.stdout).into_owned())
        .unwrap_or_default()
}

fn collect(dir: &Path, sources: &mut Vec<PathBuf>, headers: &mut Vec<PathBuf>) {
    let entries = fs::read_dir(dir)
        .unwrap_or_else(|error| fail(&format!("cannot read {}: {}", dir.display(), error)));
    for entry in entries {
        let path = entry.expect("directory entry").path();
        if path.is_dir() {
            collect(&path, sources, headers);
        } else {
            match path.extension().and_then(|e| e.to_str()) {
                Some("cpp") => sources.push(path),
                Some("h") | Some("def") | Some("inc") => headers.push(path),
                _ => {}
            }
        }
    }
}

// The groups of `GROUPS` that have members, then every other source on its
// own.
fn plan_units(src_dir: &Path, sources: &[PathBuf], obj_dir: &Path) -> Vec<Unit> {
    let mut units = Vec::new();
    let mut grouped = Vec::new();
    for (name, members) in GROUPS {
        let members: Vec<PathBuf> = members
            .iter()
            .map(|member| src_dir.join(member))
            .filter(|member| sources.contains(member))
            .collect();
        if members.is_empty() {
            continue;
        }
        grouped.extend(members.iter().cloned());
        units.push(Unit {
            object: obj_dir.join(format!("group-{}.o", name)),
            sources: members,
        });
    }
    for source in sources {
        if !grouped.contains(source) {
            units.push(Unit {
                object: obj_dir.join(object_name(src_dir, source)),
                sources: vec![source.clone()],
            });
        }
    }
    units
}

// The file the compiler is given for `unit`: its one source, or for a group
// a file beside the object that includes each member by absolute path (so
// diagnostics name the member).
fn unity_source(unit: &Unit) -> PathBuf {
    if let [source] = unit.sources.as_slice() {
        return source.clone();
    }
    let mut text = String::new();
    for source in &unit.sources {
        let path = source.to_string_lossy().replace('\\', "/");
        text.push_str(&format!("#include \"{}\"\n", path));
    }
    let file = unit.object.with_extension("cpp");
    if fs::read_to_string(&file).ok().as_deref() != Some(text.as_str()) {
        fs::write(&file, &text)
            .unwrap_or_else(|error| fail(&format!("cannot write {}: {}", file.display(), error)));
    }
    file
}

fn source_bytes(sources: &[PathBuf]) -> u64 {
    sources
        .iter()
        .map(|source| fs::metadata(source).map(|m| m.len()).unwrap_or(0))
        .sum()
}

// `src/bitfield/mod.cpp` becomes `bitfield_mod.o`: sources in different
// directories may share a file name.
fn object_name(src_dir: &Path, source: &Path) -> String {
    let relative = source.strip_prefix(src_dir).unwrap_or(source);
    let mut name = relative
        .with_extension("")
        .to_string_lossy()
        .replace(['/', '\\'], "_");
    name.push_str(".o");
    name
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

fn fail(message: &str) -> ! {
    eprintln!("error: {}", message);
    std::process::exit(1);
}
