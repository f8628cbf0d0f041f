#!/usr/bin/env python3
"""Runs the four performance measurements and prints one table.

    python3 bench/run.py [--out DIR] [--runs N] [--skip-opt] [--user-only]

1. macro share of a user's build: rustc's `parse_crate` and `expand_crate`
   passes (nightly `-Ztime-passes`) on a generated crate of 300 bitfield
   structs, with the macros, pre-expanded (`-Zunpretty=expanded`) and
   through floor 1 (a macro returning the core's captured answer text with
   one `TokenStream::from_str`), in one interleaved run, medians;
2. expansion speed of the C++ core (Google Benchmark, bench/expand_bench.cpp);
3. clean `cargo build` of the library, wall and CPU time, medians;
4. generated accessors against hand-written shift/mask code at run time
   (bench/runtime), plus the assembly of two getters side by side.

Everything is built under --out (default: target/bench of the checkout).
"""
import argparse
import json
import os
import resource
import re
import shutil
import statistics
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)

STRUCTS = 300
ENUMS = 6
USE_MACROS = "use bitweave::{bitenum, bitfield};"
USE_FLOOR = "use bitweave_floor::{bitenum, bitfield};"
FEATURES = ("prelude_import, trivial_clone, derive_clone_copy_internals, core_intrinsics, structural_match, "
            "derive_eq_internals, coverage_attribute, panic_internals, fmt_internals, rustc_attrs")


def log(message):
    print(f"[bench] {message}", file=sys.stderr, flush=True)


def run(args, cwd=None, env=None, capture=True):
    result = subprocess.run(args, cwd=cwd, env=env, text=True,
                            stdout=subprocess.PIPE if capture else None,
                            stderr=subprocess.PIPE if capture else None)
    if result.returncode != 0:
        sys.stderr.write(result.stdout or "")
        sys.stderr.write(result.stderr or "")
        raise SystemExit(f"command failed ({result.returncode}): {' '.join(args)}")
    return result


def cargo_env(target_dir, extra=None):
    env = dict(os.environ)
    env["CARGO_TARGET_DIR"] = target_dir
    # Incremental caches would make later runs of the same crate cheaper.
    env["CARGO_INCREMENTAL"] = "0"
    env.update(extra or {})
    return env


def has_nightly():
    try:
        return subprocess.run(["cargo", "+nightly", "--version"], capture_output=True).returncode == 0
    except OSError:
        return False


# ------------------------------------------------------------ 1. user build

def time_passes(crate, env):
    """The -Ztime-passes figures (seconds by pass name) of one rebuild of
    `crate` alone."""
    os.utime(os.path.join(crate, "src", "lib.rs"))
    out = run(["cargo", "+nightly", "rustc", "--offline", "--lib", "--", "-Ztime-passes"], cwd=crate, env=env)
    passes = {}
    for line in (out.stdout + out.stderr).splitlines():
        m = re.match(r"time:\s+([0-9.]+);.*\t(\S+)$", line)
        if m:
            passes[m.group(2)] = float(m.group(1))
    for name in ("parse_crate", "expand_crate"):
        if name not in passes:
            raise SystemExit(f"no {name} in -Ztime-passes output of {crate}")
    return passes


def unpretty_expanded(crate, env, use_line):
    """The crate as `-Zunpretty=expanded` prints it, without the prelude
    gate and the `use` of the macros (`use_line`, its start)."""
    out = run(["cargo", "+nightly", "rustc", "--offline", "--lib", "--profile=check", "--",
               "-Zunpretty=expanded"], cwd=crate, env=env)
    return [line for line in out.stdout.splitlines()
            if not line.startswith("#![feature(prelude_import)]") and not line.startswith(use_line)]


def write_crate(path, name, lib_text, dependencies, proc_macro=False):
    os.makedirs(os.path.join(path, "src"), exist_ok=True)
    deps = "".join(f'{dep} = {{ path = "{where}" }}\n' for dep, where in dependencies)
    lib = "\n[lib]\nproc-macro = true\n" if proc_macro else ""
    manifest = f"""[package]
name = "{name}"
version = "0.0.0"
edition = "2021"
publish = false
{lib}
[dependencies]
{deps}
[workspace]
"""
    # Unchanged files are left alone so cargo's fingerprints stay fresh.
    for file, text in (("Cargo.toml", manifest), (os.path.join("src", "lib.rs"), lib_text)):
        target = os.path.join(path, file)
        if os.path.exists(target):
            with open(target) as f:
                if f.read() == text:
                    continue
        with open(target, "w") as f:
            f.write(text)


def write_expanded(expanded, body):
    # The expansion names std's internals as the built-in derives do.
    text = f"#![feature({FEATURES})]\n#![allow(warnings, internal_features)]\n" + "\n".join(body) + "\n"
    write_crate(expanded, "bitweave_workload_expanded", text, [("slimnum", f"{ROOT}/slimnum")])
    return len(text)


# ------------------------------------------------------------ floor 1

def workload_items():
    """(kind, arguments, item, name) of each macro call of the workload, the
    item as the compiler hands it over: without the macro's own attribute,
    with the attributes around it."""
    sys.path.insert(0, BENCH)
    import gen_workload
    texts = [gen_workload.struct_text(i) for i in range(STRUCTS)] + \
            [gen_workload.enum_text(i) for i in range(ENUMS)]
    items = []
    for text in texts:
        lines = text.split("\n")
        calls = [(k, m) for k, m in enumerate(re.match(r"#\[(bitfield|bitenum)\((.*)\)\]$", line)
                                              for line in lines) if m]
        if len(calls) != 1:
            raise SystemExit(f"workload item with {len(calls)} macro calls:\n{text}")
        at, call = calls[0]
        item = "\n".join(lines[:at] + lines[at + 1:])
        name = re.search(r"\b(?:struct|enum) (\w+)", item).group(1)
        items.append((0 if call.group(1) == "bitfield" else 1, call.group(2), item, name))
    return items


def capture_answers(out, tool):
    """Name of each workload item -> the core's answer to it, as text."""
    items = workload_items()
    request = os.path.join(out, "floor-request.txt")
    answers = os.path.join(out, "floor-answers.txt")
    with open(request, "wb") as f:
        for kind, args, item, _ in items:
            a, i = args.encode(), item.encode()
            f.write(f"{kind} {len(a)} {len(i)}\n".encode() + a + i)
    run([tool, request, answers])
    with open(answers, "rb") as f:
        data = f.read()
    texts, at = [], 0
    while at < len(data):
        end = data.index(b"\n", at)
        size = int(data[at:end])
        texts.append(data[end + 1:end + 1 + size].decode())
        at = end + 2 + size
    if len(texts) != len(items):
        raise SystemExit(f"{len(texts)} answers captured for {len(items)} items")
    return {name: text for (_, _, _, name), text in zip(items, texts)}


def raw_string(text):
    hashes = 1
    while '"' + "#" * hashes in text:
        hashes += 1
    return "r" + "#" * hashes + '"' + text + '"' + "#" * hashes


def floor_macro_text(answers):
    arms = "".join(f"        {json.dumps(name)} => {raw_string(text)},\n" for name, text in answers.items())
    return f"""//! Generated by bench/run.py: floor 1, the least a macro can cost. It
//! answers each workload item with the text bitweave's core produced for
//! it, made into tokens by one `TokenStream::from_str`.
use proc_macro::{{TokenStream, TokenTree}};
use std::str::FromStr;

#[proc_macro_attribute]
pub fn bitfield(_args: TokenStream, item: TokenStream) -> TokenStream {{
    answer(item)
}}

#[proc_macro_attribute]
pub fn bitenum(_args: TokenStream, item: TokenStream) -> TokenStream {{
    answer(item)
}}

// The name after `struct` or `enum` picks the answer.
fn answer(item: TokenStream) -> TokenStream {{
    let mut after_keyword = false;
    for tree in item {{
        if let TokenTree::Ident(ident) = tree {{
            let word = ident.to_string();
            if after_keyword {{
                return TokenStream::from_str(captured(&word)).unwrap();
            }}
            after_keyword = word == "struct" || word == "enum";
        }}
    }}
    panic!("an item without a name");
}}

fn captured(name: &str) -> &'static str {{
    match name {{
{arms}        _ => panic!("no captured answer for {{name}}"),
    }}
}}
"""


def write_floor(out, workload, tool):
    """Writes the floor macro crate and the workload that uses it; returns
    the floor workload's directory."""
    macro = os.path.join(out, "floor-macro")
    floor = os.path.join(out, "floor")
    write_crate(macro, "bitweave_floor", floor_macro_text(capture_answers(out, tool)), [], proc_macro=True)
    with open(os.path.join(workload, "src", "lib.rs")) as f:
        text = f.read()
    if USE_MACROS not in text:
        raise SystemExit(f"the workload has no `{USE_MACROS}`")
    write_crate(floor, "bitweave_workload_floor", text.replace(USE_MACROS, USE_FLOOR),
                [("bitweave_floor", macro), ("slimnum", f"{ROOT}/slimnum")])
    return floor


def user_build(out, runs, tool, with_opt):
    """One interleaved run over the workload with the macros (and, with
    `with_opt`, the macro crate at opt-level 3), its pre-expanded copy and
    floor 1: medians of parse_crate, expand_crate and their sum."""
    workload = os.path.join(out, "workload")
    expanded = os.path.join(out, "expanded")
    dev = cargo_env(os.path.join(out, "user-dev"))
    run([sys.executable, os.path.join(BENCH, "gen_workload.py"), workload,
         "--structs", str(STRUCTS), "--enums", str(ENUMS)])
    log("user build: dependencies and expansion")
    run(["cargo", "+nightly", "build", "--offline"], cwd=workload, env=dev)
    body = unpretty_expanded(workload, dev, USE_MACROS)
    size = write_expanded(expanded, body)
    run(["cargo", "+nightly", "build", "--offline"], cwd=expanded, env=dev)

    log("user build: floor 1 from the captured answers")
    floor = write_floor(out, workload, tool)
    run(["cargo", "+nightly", "build", "--offline"], cwd=floor, env=dev)
    # The same crate, not just a crate that compiles: the floor's answers
    # must expand to what the macros expand to.
    if unpretty_expanded(floor, dev, USE_FLOOR) != body:
        raise SystemExit("floor 1 does not expand to the same crate as the macros")

    variants = [("macros", workload, dev), ("pre", expanded, dev), ("floor", floor, dev)]
    if with_opt:
        opt = cargo_env(os.path.join(out, "user-opt"), {"CARGO_PROFILE_DEV_BUILD_OVERRIDE_OPT_LEVEL": "3"})
        run(["cargo", "+nightly", "build", "--offline"], cwd=workload, env=opt)
        variants.insert(1, ("opt", workload, opt))
    samples = {tag: [] for tag, _, _ in variants}
    for i in range(runs):
        log(f"user build: run {i + 1}/{runs}")
        # Rotate the order so no variant always follows the same other.
        for tag, crate, env in variants[i % len(variants):] + variants[:i % len(variants)]:
            samples[tag].append(time_passes(crate, env))
    figures = {}
    for tag, passes in samples.items():
        expand = statistics.median(p["expand_crate"] for p in passes)
        parse = statistics.median(p["parse_crate"] for p in passes)
        both = statistics.median(p["expand_crate"] + p["parse_crate"] for p in passes)
        total = statistics.median(p.get("total", 0.0) for p in passes)
        figures[tag] = {"expand": expand, "parse": parse, "both": both, "total": total}
    figures["expanded_bytes"] = size
    return figures


# ------------------------------------------------------------ 2. core speed

def build_core_tools(out):
    """Builds the Google Benchmark and the answer capture; their directory."""
    build = os.path.join(out, "core-bench")
    log("core: building the Google Benchmark and the answer capture")
    run(["cmake", "-S", BENCH, "-B", build, "-DCMAKE_BUILD_TYPE=Release", f"-DBITWEAVE_ROOT={ROOT}"])
    run(["cmake", "--build", build, "-j8"])
    return build


def core_speed(build):
    log("core: running")
    # The size limits' benchmarks (large items, deep nesting) are for
    # running by hand; the table needs only these.
    result = run([os.path.join(build, "expand_bench"), "--benchmark_format=json", "--benchmark_repetitions=5",
                  "--benchmark_report_aggregates_only=true",
                  "--benchmark_filter=^BM_(Bitfield|BitfieldRegister|BitfieldRegisterWire|Bitenum)/?[0-9]*$"])
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            raise SystemExit(f"{b['name']}: {b.get('error_message')}")
        name = b["run_name"]
        scale = {"us": 1.0, "ns": 1e-3, "ms": 1e3}[b["time_unit"]]
        per = b.get("ns_per_field", b.get("ns_per_variant"))
        figures[name] = {"us": b["real_time"] * scale, "ns_per": per * 1e9}
    return figures


# ------------------------------------------------------------ 3. clean build

def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def clean_build(out, runs):
    """Wall and CPU (user + sys of cargo and everything it ran) seconds of
    clean builds into an empty target directory, each as (median, runs)."""
    walls, cpus = [], []
    for i in range(runs):
        target = os.path.join(out, "clean")
        shutil.rmtree(target, ignore_errors=True)
        log(f"clean build: run {i + 1}/{runs}")
        start, cpu_start = time.monotonic(), children_cpu()
        run(["cargo", "build", "--offline"], cwd=ROOT, env=cargo_env(target))
        walls.append(time.monotonic() - start)
        cpus.append(children_cpu() - cpu_start)
    return (statistics.median(walls), walls), (statistics.median(cpus), cpus)


# ------------------------------------------------------------ 4. run time

def asm_body(text, name):
    body, inside = [], False
    for line in text.splitlines():
        if line == f"{name}:":
            inside = True
        elif inside and line.startswith(".Lfunc_end"):
            break
        elif inside and not line.strip().startswith(".cfi") and not line.strip().startswith("#"):
            body.append(line.strip().replace("\t", " "))
    if not inside:
        # Identical functions are folded: `name = other` leaves one body.
        m = re.search(rf"^{name} = (\w+)$", text, re.M)
        if m:
            return asm_body(text, m.group(1))
    return body


def run_time(out, nightly):
    crate = os.path.join(BENCH, "runtime")
    target = os.path.join(out, "runtime")
    env = cargo_env(target)
    log("run time: building and running bench/runtime")
    run(["cargo", "build", "--offline", "--release"], cwd=crate, env=env)
    lines = run([os.path.join(target, "release", "bitweave_runtime_bench")]).stdout.split("\n")
    cases = []
    for line in lines:
        if line.strip():
            form, op, g, h, ratio = line.split()
            cases.append((form, op, float(g), float(h), float(ratio)))

    # Folding of identical functions would hide the hand-written body;
    # nightly can turn it off so that both bodies are printed.
    asm_target = os.path.join(out, "runtime-asm")
    flags = ["--emit", "asm"] + (["-Zmerge-functions=disabled"] if nightly else [])
    toolchain = ["+nightly"] if nightly else []
    run(["cargo", *toolchain, "rustc", "--offline", "--release", "--lib", "--", *flags], cwd=crate,
        env=cargo_env(asm_target))
    deps = os.path.join(asm_target, "release", "deps")
    files = sorted((os.path.join(deps, f) for f in os.listdir(deps) if f.startswith("bitweave_runtime_bench") and f.endswith(".s")),
                   key=os.path.getmtime)
    with open(files[-1]) as f:
        text = f.read()
    listings = []
    for getter in ("odd", "split"):
        listings.append((getter, asm_body(text, f"asm_generated_{getter}"), asm_body(text, f"asm_hand_{getter}")))
    return cases, listings


# ------------------------------------------------------------ the table

def verdict(ok):
    return "pass" if ok else "MISS"


USER_LABELS = {
    "macros": "with the macros (debug build of the macro crate, as users get it)",
    "opt": "with the macros, macro crate at opt-level 3",
    "floor": "floor 1: the same answer text through one `TokenStream::from_str`",
    "pre": "pre-expanded copy",
}


def user_table(user, runs):
    """The markdown table of measurement 1, for README's Performance
    section."""
    pre = user["pre"]
    head = ("variant", "expand_crate", "parse_crate", "parse+expand", "ratio to pre-expanded",
            "expand-only difference")
    rows = []
    for tag in ("macros", "opt", "floor", "pre"):
        if tag not in user:
            continue
        u = user[tag]
        rows.append((USER_LABELS[tag], f"{u['expand']:.3f} s", f"{u['parse']:.3f} s", f"{u['both']:.3f} s",
                     f"{u['both'] / pre['both']:.2f}x",
                     "" if tag == "pre" else f"{u['expand'] - pre['expand']:.3f} s"))
    lines = [f"Workload: {STRUCTS} `#[bitfield(u32)]` structs of 8 read-write fields and {ENUMS} bitenums; "
             f"nightly `-Ztime-passes`, one interleaved run, medians of {runs}. parse+expand is "
             "parse_crate + expand_crate (rustc parses macro output inside expand_crate); the ratio is "
             "that of the pre-expanded copy's; the difference is expand_crate minus the copy's.", ""]
    lines.append("| " + " | ".join(head) + " |")
    lines.append("|" + "|".join("---" for _ in head) + "|")
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(ROOT, "target", "bench"))
    parser.add_argument("--runs", type=int, default=7, help="runs of each build measurement")
    parser.add_argument("--skip-opt", action="store_true",
                        help="leave out the macro crate compiled at opt-level 3")
    parser.add_argument("--user-only", action="store_true", help="measurement 1 only")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    nightly = has_nightly()

    tools = build_core_tools(out)
    user = None
    if nightly:
        user = user_build(out, args.runs, os.path.join(tools, "capture_answers"), not args.skip_opt)
    if args.user_only:
        print("\n".join(user_table(user, args.runs)) if user else "measurement 1 needs nightly (-Ztime-passes)")
        return
    core = core_speed(tools)
    (wall, walls), (cpu, cpus) = clean_build(out, max(3, args.runs // 2 + 1))
    cases, listings = run_time(out, nightly)

    rows = []
    if not nightly:
        rows.append(("1 macro share of a user build", "needs nightly (-Ztime-passes); not measured", "<= 1.35x", "n/a"))
    else:
        pre = user["pre"]
        for tag in ("macros", "opt", "floor"):
            if tag not in user:
                continue
            u = user[tag]
            diff = u["expand"] - pre["expand"]
            rows.append((f"1 expand_crate, {STRUCTS} structs: {USER_LABELS[tag]}",
                         f"{u['expand']:.3f} s - {pre['expand']:.3f} s pre-expanded = {diff:.3f} s "
                         f"({diff / STRUCTS * 1e3:.2f} ms/struct; rustc total {u['total']:.2f} s vs {pre['total']:.2f} s)",
                         "", "info"))
        ratio = user["macros"]["both"] / pre["both"]
        rows.append(("1 parse+expand with the macros / pre-expanded", f"{ratio:.2f}x (floor 1: "
                     f"{user['floor']['both'] / pre['both']:.2f}x)", "<= 1.35x", verdict(ratio <= 1.35)))
        # The machine's speed drifts between runs; two differences of the
        # same run divided by each other cancel most of that drift.
        over_floor = (user["macros"]["expand"] - pre["expand"]) / (user["floor"]["expand"] - pre["expand"])
        rows.append(("1 expand-only difference, macros / floor 1", f"{over_floor:.2f}x", "", "info"))
    for n in (8, 32, 128):
        c = core[f"BM_Bitfield/{n}"]
        rows.append((f"2 core bitfield, {n} fields", f"{c['us']:.1f} us/expansion, {c['ns_per']:.0f} ns/field", "", ""))
    per8, per128 = core["BM_Bitfield/8"]["ns_per"], core["BM_Bitfield/128"]["ns_per"]
    rows.append(("2 core per-field cost 128 vs 8", f"{per128 / per8:.2f}x", "<= 1.5x", verdict(per128 / per8 <= 1.5)))
    reg, wire = core["BM_BitfieldRegister"], core["BM_BitfieldRegisterWire"]
    rows.append(("2 core workload struct (8 mixed fields)",
                 f"{reg['us']:.1f} us; with wire decode/encode {wire['us']:.1f} us "
                 f"(x{STRUCTS} = {wire['us'] * STRUCTS / 1e6:.3f} s at -O2)", "", ""))
    for n in (4, 256):
        c = core[f"BM_Bitenum/{n}"]
        rows.append((f"2 core bitenum, {n} variants", f"{c['us']:.1f} us/expansion, {c['ns_per']:.0f} ns/variant", "", ""))
    rows.append(("3 clean cargo build (debug), wall", f"{wall:.2f} s (runs: {', '.join(f'{w:.2f}' for w in walls)})",
                 "", ""))
    rows.append(("3 clean cargo build (debug), CPU user+sys", f"{cpu:.2f} s (runs: {', '.join(f'{c:.2f}' for c in cpus)})",
                 "<= 9 s", verdict(cpu <= 9.0)))
    for form, op, g, h, ratio in cases:
        rows.append((f"4 {form} {op}", f"{g:.3f} ns generated / {h:.3f} ns hand = {ratio:.3f}", "1.00", ""))
    geo = statistics.geometric_mean([c[4] for c in cases])
    rows.append(("4 accessors vs hand-written (geomean)", f"{geo:.3f} (min {min(c[4] for c in cases):.3f}, "
                 f"max {max(c[4] for c in cases):.3f})", "1.00 +- 0.05", verdict(abs(geo - 1) <= 0.05)))
    same = all(g == h for _, g, h in listings)
    rows.append(("4 getter assembly (odd, split)", "identical" if same else "different", "identical", verdict(same)))

    widths = [max(len(r[i]) for r in rows + [("measurement", "result", "target", "status")]) for i in range(4)]
    def line(r):
        return "| " + " | ".join(r[i].ljust(widths[i]) for i in range(4)) + " |"
    print(line(("measurement", "result", "target", "status")))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    if user:
        print("\n" + "\n".join(user_table(user, args.runs)))
    for getter, g, h in listings:
        print(f"\nassembly of the `{getter}` getter: generated | hand-written")
        w = max([len(x) for x in g] + [9])
        for i in range(max(len(g), len(h))):
            a = g[i] if i < len(g) else ""
            b = h[i] if i < len(h) else ""
            print(f"  {a.ljust(w)} | {b}{'' if a == b else '   <- differs'}")


if __name__ == "__main__":
    main()
