#!/usr/bin/env python3
"""Runs the four performance measurements and prints one table.

    python3 bench/run.py [--out DIR] [--runs N] [--skip-opt]

1. macro share of a user's build: rustc's `expand_crate` pass (nightly
   `-Ztime-passes`) on a generated crate of 300 bitfield structs, with the
   macros and pre-expanded (`-Zunpretty=expanded`), interleaved, median;
2. expansion speed of the C++ core (Google Benchmark, bench/expand_bench.cpp);
3. clean `cargo build` of the library, wall time, median;
4. generated accessors against hand-written shift/mask code at run time
   (bench/runtime), plus the assembly of two getters side by side.

Everything is built under --out (default: target/bench of the checkout).
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)

STRUCTS = 300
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
    """expand_crate and total seconds of one rebuild of `crate` alone."""
    os.utime(os.path.join(crate, "src", "lib.rs"))
    out = run(["cargo", "+nightly", "rustc", "--offline", "--lib", "--", "-Ztime-passes"], cwd=crate, env=env)
    passes = {}
    for line in (out.stdout + out.stderr).splitlines():
        m = re.match(r"time:\s+([0-9.]+);.*\t(\S+)$", line)
        if m:
            passes[m.group(2)] = float(m.group(1))
    if "expand_crate" not in passes:
        raise SystemExit(f"no expand_crate in -Ztime-passes output of {crate}")
    return passes["expand_crate"], passes.get("total", 0.0)


def write_expanded(workload, expanded, env):
    out = run(["cargo", "+nightly", "rustc", "--offline", "--lib", "--profile=check", "--",
               "-Zunpretty=expanded"], cwd=workload, env=env)
    body = [line for line in out.stdout.splitlines()
            if not line.startswith("#![feature(prelude_import)]") and not line.startswith("use bitweave::")]
    # The expansion names std's internals as the built-in derives do.
    text = f"#![feature({FEATURES})]\n#![allow(warnings, internal_features)]\n" + "\n".join(body) + "\n"
    os.makedirs(os.path.join(expanded, "src"), exist_ok=True)
    with open(os.path.join(expanded, "src", "lib.rs"), "w") as f:
        f.write(text)
    with open(os.path.join(expanded, "Cargo.toml"), "w") as f:
        f.write(f"""[package]
name = "bitweave_workload_expanded"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
slimnum = {{ path = "{ROOT}/slimnum" }}

[workspace]
""")
    return len(text)


def user_build(out, runs, opt_level=None):
    tag = "opt" if opt_level else "dev"
    workload = os.path.join(out, "workload")
    expanded = os.path.join(out, "expanded")
    extra = {"CARGO_PROFILE_DEV_BUILD_OVERRIDE_OPT_LEVEL": opt_level} if opt_level else {}
    env = cargo_env(os.path.join(out, f"user-{tag}"), extra)
    run([sys.executable, os.path.join(BENCH, "gen_workload.py"), workload, "--structs", str(STRUCTS)])
    log(f"user build ({tag}): dependencies and expansion")
    run(["cargo", "+nightly", "build", "--offline"], cwd=workload, env=env)
    size = write_expanded(workload, expanded, env)
    run(["cargo", "+nightly", "build", "--offline"], cwd=expanded, env=env)
    macro, pre = [], []
    for i in range(runs):
        log(f"user build ({tag}): run {i + 1}/{runs}")
        # Alternate the order so neither side always follows the other.
        pair = [(workload, macro), (expanded, pre)]
        for crate, samples in (pair if i % 2 == 0 else pair[::-1]):
            samples.append(time_passes(crate, env))
    return {
        "macro": statistics.median(s[0] for s in macro),
        "pre": statistics.median(s[0] for s in pre),
        "macro_total": statistics.median(s[1] for s in macro),
        "pre_total": statistics.median(s[1] for s in pre),
        "expanded_bytes": size,
    }


# ------------------------------------------------------------ 2. core speed

def core_speed(out):
    build = os.path.join(out, "core-bench")
    log("core: building the Google Benchmark")
    run(["cmake", "-S", BENCH, "-B", build, "-DCMAKE_BUILD_TYPE=Release", f"-DBITWEAVE_ROOT={ROOT}"])
    run(["cmake", "--build", build, "-j8"])
    log("core: running")
    result = run([os.path.join(build, "expand_bench"), "--benchmark_format=json", "--benchmark_repetitions=5",
                  "--benchmark_report_aggregates_only=true"])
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

def clean_build(out, runs):
    walls = []
    for i in range(runs):
        target = os.path.join(out, "clean")
        shutil.rmtree(target, ignore_errors=True)
        log(f"clean build: run {i + 1}/{runs}")
        start = time.monotonic()
        run(["cargo", "build", "--offline"], cwd=ROOT, env=cargo_env(target))
        walls.append(time.monotonic() - start)
    return statistics.median(walls), walls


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(ROOT, "target", "bench"))
    parser.add_argument("--runs", type=int, default=5, help="runs of each build measurement")
    parser.add_argument("--skip-opt", action="store_true",
                        help="skip the user build with the macro compiled at opt-level 3")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    nightly = has_nightly()

    users = {}
    if nightly:
        users["dev"] = user_build(out, args.runs)
        if not args.skip_opt:
            users["opt"] = user_build(out, args.runs, opt_level="3")
    core = core_speed(out)
    wall, walls = clean_build(out, max(3, args.runs // 2 + 1))
    cases, listings = run_time(out, nightly)

    rows = []
    if not nightly:
        rows.append(("1 macro share of a user build", "needs nightly (-Ztime-passes); not measured", "< 0.2 s", "n/a"))
    for tag, label in (("dev", "debug build, as shipped"), ("opt", "macro at opt-level 3")):
        if tag not in users:
            continue
        u = users[tag]
        diff = u["macro"] - u["pre"]
        rows.append((f"1 expand_crate, {STRUCTS} structs ({label})",
                     f"{u['macro']:.3f} s macro - {u['pre']:.3f} s pre-expanded = {diff:.3f} s "
                     f"({diff / STRUCTS * 1e3:.2f} ms/struct; rustc total {u['macro_total']:.2f} s vs {u['pre_total']:.2f} s)",
                     "< 0.2 s", verdict(diff < 0.2) if tag == "dev" else "info"))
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
    rows.append(("3 clean cargo build (debug)", f"{wall:.2f} s wall (runs: {', '.join(f'{w:.2f}' for w in walls)})",
                 "< 3 s", verdict(wall < 3.0)))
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
    for getter, g, h in listings:
        print(f"\nassembly of the `{getter}` getter: generated | hand-written")
        w = max([len(x) for x in g] + [9])
        for i in range(max(len(g), len(h))):
            a = g[i] if i < len(g) else ""
            b = h[i] if i < len(h) else ""
            print(f"  {a.ljust(w)} | {b}{'' if a == b else '   <- differs'}")


if __name__ == "__main__":
    main()
