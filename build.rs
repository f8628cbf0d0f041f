//! Builds the C++ core into a static archive that the macro crate links.
//!
//! No build-time crates: the compiler is invoked directly, one process per
//! source file, as many at a time as cargo grants jobs. An object is reused
//! when it is newer than its source, every header and this script, so a
//! change to one `.cpp` file recompiles only that file.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::time::SystemTime;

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

    // Objects made by another compiler or other flags are all stale.
    let mut command_line = format!(
        "{} {} -std=c++20 {} -fPIC -pipe",
        cxx_program,
        cxx_prefix_args.join(" "),
        opt
    );
    for arg in sanitize_args {
        command_line.push(' ');
        command_line.push_str(arg);
    }
    let stamp = obj_dir.join("command-line");
    let same_command = fs::read_to_string(&stamp).is_ok_and(|old| old == command_line);
    if !same_command {
        let _ = fs::remove_file(&stamp);
    }

    let mut jobs = Vec::new();
    let mut objects = Vec::new();
    for source in &sources {
        let object = obj_dir.join(object_name(&src_dir, source));
        objects.push(object.clone());
        let fresh = match (modified(&object), modified(source)) {
            (Some(obj), Some(src)) => same_command && obj > src && obj > newest_input,
            _ => false,
        };
        if !fresh {
            jobs.push((source.clone(), object));
        }
    }

    // Largest sources first: they set the critical path of a clean build.
    jobs.sort_by_key(|(source, _)| {
        std::cmp::Reverse(fs::metadata(source).map(|m| m.len()).unwrap_or(0))
    });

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
            let Some((source, object)) = pending.next() else {
                break;
            };
            let log = object.with_extension("log");
            let log_file = fs::File::create(&log).unwrap_or_else(|error| {
                fail(&format!("cannot create {}: {}", log.display(), error))
            });
            let log_err = log_file.try_clone().expect("duplicate the log file handle");
            let mut command = Command::new(&cxx_program);
            command
                .args(&cxx_prefix_args)
                .args(["-std=c++20", opt, "-fPIC", "-pipe"])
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
        link_sanitizer_runtimes(&cxx_program, &cxx_prefix_args);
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
fn link_sanitizer_runtimes(cxx_program: &str, cxx_prefix_args: &[String]) {
    let version = Command::new(cxx_program)
        .args(cxx_prefix_args)
        .arg("--version")
        .output()
        .map(|output| String::from_utf8_lossy(&output.stdout).into_owned())
        .unwrap_or_default();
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
