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
use std::process::{Child, Command, ExitStatus, Stdio};
use std::time::SystemTime;

// The translation units of the core, by path under `src/`. Each group is
// one translation unit that includes its members, so the headers and the
// library code they instantiate are compiled once per group rather than
// once per file. The groups are filled up to about the time of the slowest
// one, so that the critical path of a clean build does not grow: fewer,
// larger units would save more CPU but make a clean build on many cores
// slower in wall time. Each unit pays the headers again (light, now that
// the core's containers and strings are its own) and its own copies of the
// inline code it uses; most of a unit's time is its own code.
//
// Members share one translation unit: a name in an anonymous namespace must
// be unique within its group, or the second definition fails to compile (or,
// with other parameter types, silently overloads the first). A source in no
// group (a new file, say) is compiled on its own; a member that no longer
// exists is skipped.
const GROUPS: &[(&str, &[&str])] = &[
    (
        "small",
        &[
            "platform/int128.cpp",
            "platform/error.cpp",
            "expand.cpp",
            "ffi.cpp",
            "platform/quote.cpp",
            "platform/vec.cpp",
            "platform/str.cpp",
        ],
    ),
    ("tokens", &["platform/token_tree.cpp", "platform/lexer.cpp"]),
    (
        "syntax",
        &[
            "platform/parse_stream.cpp",
            "platform/syntax_exprs.cpp",
            "platform/syntax_items.cpp",
            "platform/syntax_types.cpp",
        ],
    ),
    ("fields", &["bitfield/parsing.cpp", "bitfield/mod.cpp"]),
    ("bitenum", &["bitenum.cpp", "bit_size.cpp", "platform/wire.cpp"]),
];

// One compiler run: its object, and its sources (the single file, or the
// members of a group, which a generated file in the object directory
// includes).
struct Unit {
    object: PathBuf,
    sources: Vec<PathBuf>,
}

// A unit to compile: the file the compiler is given and the object it
// writes.
struct Job {
    input: PathBuf,
    object: PathBuf,
}

// A compiler process in flight, with the log that takes its output.
struct Running {
    input: PathBuf,
    log: PathBuf,
    child: Child,
}

// The C++ compiler as `CXX` names it, and what every compile passes it.
struct Compiler {
    program: String,
    // Words of `CXX` after the program, passed before anything else.
    prefix_args: Vec<String>,
    // What `--version` printed (empty when it cannot be run).
    version: String,
    // Everything between the prefix words and the include directory.
    flags: Vec<&'static str>,
    sanitize: bool,
}

// The C++ sources of the core, and every file they may include.
struct Inputs {
    sources: Vec<PathBuf>,
    headers: Vec<PathBuf>,
}

// BITWEAVE_SANITIZE=1 builds the core under ASan and UBSan for the
// sanitized test run (scripts/cargo-test-sanitized). Undefined behaviour
// must stop rustc rather than print and go on, or a test that only
// compares the expansion would still pass.
const SANITIZE_FLAGS: &[&str] = &[
    "-fsanitize=address,undefined",
    "-fno-sanitize-recover=undefined",
    "-fno-omit-frame-pointer",
    "-g",
    "-D_GLIBCXX_ASSERTIONS",
];

// GCC settings. GCC collects its garbage whenever its heap has grown by a
// third since the last collection; a group's compile stays below a few
// hundred megabytes, so collecting only past 256 MiB saves about a tenth
// of the compile time and leaves the objects byte for byte the same. And
// GCC caps the growth from inlining in a unit it deems large, which a
// group is and a single file is not: without a higher threshold,
// functions that each file inlined become calls in the group, and the
// expansion runs about one per cent more instructions. Last, passes of -O1 that find almost
// nothing to do in this code, whose loops are short scans over tokens and
// bytes: the interprocedural summaries of what a function reads, writes
// and leaves pure, points-to analysis, the two dead-store eliminations,
// and the loop optimisations (induction variables, invariant motion, loop
// header copying, final-value replacement) with code sinking. Without them
// the core compiles with about 13 per cent fewer of the compiler's
// instructions; the expansion of the benchmark workload runs about 1 per
// cent more instructions in the core, 0.1 per cent in rustc's whole
// expansion.
const GCC_FLAGS: &[&str] = &[
    "--param=ggc-min-expand=100",
    "--param=ggc-min-heapsize=262144",
    "--param=large-unit-insns=1000000",
    "-fno-ipa-modref",
    "-fno-ipa-pure-const",
    "-fno-ipa-reference",
    "-fno-tree-pta",
    "-fno-tree-dse",
    "-fno-dse",
    "-fno-ivopts",
    "-fno-tree-loop-im",
    "-fno-move-loop-invariants",
    "-fno-tree-ch",
    "-fno-tree-scev-cprop",
    "-fno-tree-sink",
];

// Builds the core, then tells cargo when to run this script again and how
// to link the archive. Nothing goes to stdout before the archive exists, so
// that the message of a compiler that is missing or fails is the first
// thing cargo shows of this script.
fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src_dir = manifest_dir.join("src");

    let compiler = probe_compiler();
    let inputs = find_sources(&src_dir);
    let obj_dir = out_dir.join("obj");
    fs::create_dir_all(&obj_dir).expect("cannot create the object directory");

    let units = plan_units(&src_dir, &inputs.sources, &obj_dir);
    let objects: Vec<PathBuf> = units.iter().map(|unit| unit.object.clone()).collect();
    let command_line = command_line(&compiler);
    let stamp = obj_dir.join("command-line");
    let same_command = check_stamp(&stamp, &command_line);
    let newest_input = newest_input(&manifest_dir, &inputs.headers);
    let jobs = stale_jobs(units, same_command, newest_input);
    compile(&compiler, &src_dir, jobs, parallelism());
    fs::write(&stamp, &command_line).expect("write the command-line stamp");

    archive(&out_dir, &objects);
    print_rerun_lines(&inputs);
    print_link_lines(&out_dir, &compiler);
}

// Reads `CXX` and asks the compiler for its version, which decides the
// GCC-only flags (and, under the sanitizers, where the runtime is). A
// compiler that cannot be run is reported only when a unit needs it: a
// rerun whose objects are all current does not.
fn probe_compiler() -> Compiler {
    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_string());
    let mut cxx_words = cxx.split_whitespace();
    let program = cxx_words.next().unwrap_or("c++").to_string();
    let prefix_args: Vec<String> = cxx_words.map(str::to_string).collect();

    let sanitize = env::var("BITWEAVE_SANITIZE").is_ok_and(|v| !v.is_empty() && v != "0");
    let version = compiler_version(&program, &prefix_args);
    let is_gcc = version.contains("Free Software Foundation");

    let mut flags = vec!["-std=c++20", optimisation_flag(), "-fPIC", "-pipe"];
    if is_gcc {
        flags.extend_from_slice(GCC_FLAGS);
    }
    if sanitize {
        flags.extend_from_slice(SANITIZE_FLAGS);
    }
    Compiler {
        program,
        prefix_args,
        version,
        flags,
        sanitize,
    }
}

// The core follows the optimisation level cargo asks for, at most -O2,
// but never below -O1: a dev build compiles the host's proc macros
// unoptimised, and the core at -O0 expands four to six times slower, which
// every user pays on every build, while -O1 costs the clean build of
// this crate only a tenth more compile time.
fn optimisation_flag() -> &'static str {
    match env::var("OPT_LEVEL").as_deref() {
        Ok("0") | Ok("1") | Err(_) => "-O1",
        Ok("s") | Ok("z") => "-Os",
        Ok(_) => "-O2",
    }
}

fn find_sources(src_dir: &Path) -> Inputs {
    let mut inputs = Inputs {
        sources: Vec::new(),
        headers: Vec::new(),
    };
    collect(src_dir, &mut inputs.sources, &mut inputs.headers);
    inputs.sources.sort();
    inputs.headers.sort();
    inputs
}

// The compiler, its prefix words and its flags as one line, kept beside
// the objects: objects made by another compiler or other flags are all
// stale.
fn command_line(compiler: &Compiler) -> String {
    let mut line = format!("{} {}", compiler.program, compiler.prefix_args.join(" "));
    for flag in &compiler.flags {
        line.push(' ');
        line.push_str(flag);
    }
    line
}

// Whether the objects were made with `command_line`. A stamp that differs
// is removed at once, so a build that fails part way leaves no stamp that
// vouches for a mix of old and new objects.
fn check_stamp(stamp: &Path, command_line: &str) -> bool {
    let same = fs::read_to_string(stamp).is_ok_and(|old| old == command_line);
    if !same {
        let _ = fs::remove_file(stamp);
    }
    same
}

// Every object depends on every header and on this script, besides its
// own sources.
fn newest_input(manifest_dir: &Path, headers: &[PathBuf]) -> SystemTime {
    headers
        .iter()
        .chain(std::iter::once(&manifest_dir.join("build.rs")))
        .filter_map(|path| modified(path))
        .max()
        .unwrap_or(SystemTime::UNIX_EPOCH)
}

// The units whose object is missing, older than one of its inputs or made
// by another command line, largest first: they set the critical path of a
// clean build. A group's inputs include the file that includes its
// members, which changes when a member is gone, so the object of a group
// does not keep the code of a deleted file.
fn stale_jobs(units: Vec<Unit>, same_command: bool, newest_input: SystemTime) -> Vec<Job> {
    let mut stale: Vec<(Unit, PathBuf)> = units
        .into_iter()
        .map(|unit| {
            let input = unity_source(&unit);
            (unit, input)
        })
        .filter(|(unit, input)| {
            !modified(&unit.object).is_some_and(|obj| {
                same_command
                    && obj > newest_input
                    && unit
                        .sources
                        .iter()
                        .chain(std::iter::once(input))
                        .all(|source| modified(source).is_some_and(|src| obj > src))
            })
        })
        .collect();
    stale.sort_by_key(|(unit, _)| std::cmp::Reverse(source_bytes(&unit.sources)));
    stale
        .into_iter()
        .map(|(unit, input)| Job {
            input,
            object: unit.object,
        })
        .collect()
}

// As many compilers at a time as cargo grants jobs.
fn parallelism() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| std::thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(4)
        .max(1)
}

// Runs the jobs, `parallel` at a time, and fails with every failed
// compiler's output once all have finished.
fn compile(compiler: &Compiler, src_dir: &Path, jobs: Vec<Job>, parallel: usize) {
    let mut running: Vec<Running> = Vec::new();
    let mut failures = Vec::new();
    let mut pending = jobs.into_iter();
    loop {
        while running.len() < parallel {
            let Some(job) = pending.next() else {
                break;
            };
            running.push(spawn_compiler(compiler, src_dir, job));
        }
        if running.is_empty() {
            break;
        }
        match finished(&mut running) {
            Some((index, status)) => {
                let done = running.remove(index);
                if !status.success() {
                    let text = fs::read_to_string(&done.log).unwrap_or_default();
                    failures.push((done.input, status, text));
                }
            }
            None => std::thread::sleep(std::time::Duration::from_millis(5)),
        }
    }
    if !failures.is_empty() {
        report_failures(compiler, &failures);
    }
}

// Compiler output goes to a log file per unit rather than a pipe, so a
// chatty compiler cannot block on a full pipe while we poll.
fn spawn_compiler(compiler: &Compiler, src_dir: &Path, job: Job) -> Running {
    let log = job.object.with_extension("log");
    let log_file = fs::File::create(&log)
        .unwrap_or_else(|error| fail(&format!("cannot create {}: {}", log.display(), error)));
    let log_err = log_file.try_clone().expect("duplicate the log file handle");
    let mut command = Command::new(&compiler.program);
    command
        .args(&compiler.prefix_args)
        .args(&compiler.flags)
        .arg("-I")
        .arg(src_dir)
        .arg("-c")
        .arg(&job.input)
        .arg("-o")
        .arg(&job.object)
        .stdin(Stdio::null())
        .stdout(Stdio::from(log_file))
        .stderr(Stdio::from(log_err));
    match command.spawn() {
        Ok(child) => Running {
            input: job.input,
            log,
            child,
        },
        Err(error) => fail(&format!(
            "cannot run the C++ compiler `{}` ({}); set CXX to a C++20 compiler",
            compiler.program, error
        )),
    }
}

// The first running compiler that has exited, by index, with its status.
fn finished(running: &mut [Running]) -> Option<(usize, ExitStatus)> {
    for (index, process) in running.iter_mut().enumerate() {
        match process.child.try_wait() {
            Ok(Some(status)) => return Some((index, status)),
            Ok(None) => {}
            Err(error) => fail(&format!("waiting for the C++ compiler failed: {}", error)),
        }
    }
    None
}

fn report_failures(compiler: &Compiler, failures: &[(PathBuf, ExitStatus, String)]) -> ! {
    let mut message = String::new();
    for (input, status, text) in failures {
        message.push_str(&format!(
            "\n`{}` failed on {} ({}):\n{}",
            compiler.program,
            input.display(),
            status,
            text
        ));
    }
    fail(&format!(
        "compiling the C++ core with `{}` failed (it needs a C++20 compiler such as g++ 12 or clang 14; set CXX to choose one):{}",
        compiler.program, message
    ))
}

// A fresh archive, so objects of deleted sources do not linger.
fn archive(out_dir: &Path, objects: &[PathBuf]) {
    let archive = out_dir.join("libbitweave_core.a");
    let _ = fs::remove_file(&archive);
    let ar: OsString = env::var_os("AR").unwrap_or_else(|| "ar".into());
    let output = Command::new(&ar)
        .arg("crs")
        .arg(&archive)
        .args(objects)
        .output()
        .unwrap_or_else(|error| fail(&format!("cannot run `{}`: {}", ar.to_string_lossy(), error)));
    if !output.status.success() {
        fail(&format!(
            "`{} crs` failed:\n{}",
            ar.to_string_lossy(),
            String::from_utf8_lossy(&output.stderr)
        ));
    }
}

// Printed only once the core is built: cargo shows a failed script's
// output in full, and its error must not come after some forty of these
// lines.
fn print_rerun_lines(inputs: &Inputs) {
    println!("cargo:rerun-if-changed=build.rs");
    for file in inputs.sources.iter().chain(inputs.headers.iter()) {
        println!("cargo:rerun-if-changed={}", file.display());
    }
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=AR");
    println!("cargo:rerun-if-env-changed=BITWEAVE_SANITIZE");
    // The compile-fail harness runs the same rustc that built the macro.
    if let Some(rustc) = env::var_os("RUSTC") {
        println!("cargo:rustc-env=BITWEAVE_RUSTC={}", rustc.to_string_lossy());
    }
}

fn print_link_lines(out_dir: &Path, compiler: &Compiler) {
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=bitweave_core");
    if compiler.sanitize {
        link_sanitizer_runtimes(compiler);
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
fn link_sanitizer_runtimes(compiler: &Compiler) {
    if compiler.version.contains("clang") {
        // clang's shared ASan runtime carries the UBSan handlers too.
        let runtime = "libclang_rt.asan-x86_64.so";
        let output = Command::new(&compiler.program)
            .args(&compiler.prefix_args)
            .arg(format!("-print-file-name={}", runtime))
            .output()
            .unwrap_or_else(|error| fail(&format!("cannot run `{}`: {}", compiler.program, error)));
        let path = PathBuf::from(String::from_utf8_lossy(&output.stdout).trim());
        let Some(dir) = path
            .parent()
            .filter(|_| path.is_absolute() && path.exists())
        else {
            fail(&format!(
                "BITWEAVE_SANITIZE: `{}` does not know where {} is",
                compiler.program, runtime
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
