#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from the repository's fixtures.

Every `#[bitfield(...)]` / `#[bitenum(...)]` use in tests/ui/*.rs,
tests/*.rs and the golden expansion inputs tests/expand/*.rs becomes one
seed: the attribute's arguments on the first line,
the item (its other attributes, visibility, and body) after it. That text
seeds `fuzz_text` as it is, `fuzz_lexer` as the plain item text, and the
two wire targets through `seed_tool`, which lexes it and writes the wire
bytes the bridge would send.

    fuzz/make_corpus.py [--seed-tool build/fuzz/seed_tool]

Seeds are named by a hash of their content, so running it again changes
nothing unless a fixture changed. Uses within a `macro_rules!` or with
`$` in them are skipped: they are no source the compiler would hand over.
"""

import argparse
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
TARGETS = ["fuzz_lexer", "fuzz_bitfield_wire", "fuzz_bitenum_wire", "fuzz_text"]
# A seed larger than this is cut from the corpus: libFuzzer's default
# -max_len follows the seeds, and huge seeds slow every mutation.
MAX_SEED = 16 * 1024

ATTR = re.compile(r"#\[(?:bitweave::)?(bitfield|bitenum)\s*(\(|\])")


def skip_string(text, i):
    """Index past the string literal starting at text[i] == '"'."""
    i += 1
    while i < len(text):
        if text[i] == "\\":
            i += 2
            continue
        if text[i] == '"':
            return i + 1
        i += 1
    return i


def skip_trivia(text, i):
    """Index past a comment starting at i, or i when there is none."""
    if text.startswith("//", i):
        end = text.find("\n", i)
        return len(text) if end < 0 else end
    if text.startswith("/*", i):
        end = text.find("*/", i + 2)
        return len(text) if end < 0 else end + 2
    return i


def balanced_end(text, i):
    """Index just past the group that opens at text[i]."""
    depth = 0
    while i < len(text):
        j = skip_trivia(text, i)
        if j != i:
            i = j
            continue
        c = text[i]
        if c == '"':
            i = skip_string(text, i)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return None


def item_end(text, i):
    """Index past the item starting at i: up to a `;` or the closing brace
    of its body at depth 0."""
    while i < len(text):
        j = skip_trivia(text, i)
        if j != i:
            i = j
            continue
        c = text[i]
        if c == '"':
            i = skip_string(text, i)
        elif c == ";":
            return i + 1
        elif c in "([":
            end = balanced_end(text, i)
            if end is None:
                return None
            i = end
        elif c == "{":
            return balanced_end(text, i)
        elif c in ")]}":
            return None
        else:
            i += 1
    return None


def seeds_of(text):
    for m in ATTR.finditer(text):
        # Mentions in comments and in string literals are no uses.
        line = text[text.rfind("\n", 0, m.start()) + 1:m.start()]
        if "//" in line or line.count('"') % 2 == 1 or "\\n" in line:
            continue
        if m.group(2) == "(":
            close = balanced_end(text, m.end() - 1)
            if close is None or text[close:close + 1] != "]":
                continue
            args = text[m.end():close - 1]
            start = close + 1
        else:
            args = ""
            start = m.end()
        end = item_end(text, start)
        if end is None:
            continue
        item = text[start:end].strip()
        if "$" in args or "$" in item or "\n" in args:
            continue
        yield m.group(1), args.strip(), item


def write_seed(directory, data):
    directory.mkdir(parents=True, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    (directory / name).write_bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed-tool", default=str(ROOT / "build" / "fuzz" / "seed_tool"))
    options = parser.parse_args()

    golden_inputs = [p for p in sorted((ROOT / "tests" / "expand").glob("*.rs"))
                     if not p.name.endswith(".expanded.rs")]
    files = (sorted((ROOT / "tests" / "ui").glob("*.rs")) + sorted((ROOT / "tests").glob("*.rs"))
             + golden_inputs)
    seeds = {}
    for path in files:
        for kind, args, item in seeds_of(path.read_text(encoding="utf-8")):
            data = (args + "\n" + item).encode("utf-8")
            if len(data) <= MAX_SEED:
                seeds[data] = (kind, item.encode("utf-8"))

    for target in TARGETS:
        for old in (CORPUS / target).glob("*") if (CORPUS / target).exists() else []:
            old.unlink()
    with tempfile.TemporaryDirectory() as tmp:
        for data, (kind, item) in sorted(seeds.items()):
            write_seed(CORPUS / "fuzz_text", data)
            write_seed(CORPUS / "fuzz_lexer", item)
            text_file = os.path.join(tmp, "seed")
            wire_file = os.path.join(tmp, "wire")
            with open(text_file, "wb") as f:
                f.write(data)
            done = subprocess.run([options.seed_tool, text_file, wire_file])
            if done.returncode != 0:
                continue
            wire = pathlib.Path(wire_file).read_bytes()
            write_seed(CORPUS / f"fuzz_{kind}_wire", wire)
    print(f"{len(seeds)} seeds from {len(files)} files", file=sys.stderr)


if __name__ == "__main__":
    main()
