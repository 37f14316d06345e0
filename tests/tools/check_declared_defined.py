#!/usr/bin/env python3
"""Fails when a function declared in a kernel header is defined nowhere.

The declarations come from clang's JSON AST of one translation unit that
includes every header under kernel/; the definitions from nm of the kvge
static library. Both are compared by mangled name. Functions the headers
define themselves (inline bodies, = default, = delete), pure virtuals other
than destructors, and templates are skipped: a caller never needs them from
the library.

Known gaps sit in an allowlist of demangled signatures, one a line. The list
may only shrink: an entry that is defined, or no longer declared, fails too.
"""

import argparse
import json
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FUNCTION_KINDS = {
    "FunctionDecl",
    "CXXMethodDecl",
    "CXXConstructorDecl",
    "CXXDestructorDecl",
    "CXXConversionDecl",
}
# Scopes whose members are ordinary, non-template declarations.
SCOPE_KINDS = {"NamespaceDecl", "LinkageSpecDecl", "CXXRecordDecl", "FriendDecl"}
BODY_KINDS = {"CompoundStmt", "CXXTryStmt"}
STD_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)


def run(cmd, **kw):
    done = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("command failed: %s\n%s" % (" ".join(map(str, cmd)), done.stderr))
    return done.stdout


def dump_ast(clang, root, headers, tmp):
    # The standard headers go into a precompiled header: a plain -ast-dump
    # does not deserialise it, so the dump holds the kernel's own decls only
    # (tens of MB instead of hundreds).
    std = sorted({m for h in headers for m in STD_INCLUDE.findall(h.read_text())})
    prefix = tmp / "prefix.h"
    prefix.write_text("".join("#include <%s>\n" % s for s in std))
    pch = tmp / "prefix.pch"
    flags = ["-std=c++20", "-w"]
    run([clang, *flags, "-x", "c++-header", str(prefix), "-o", str(pch)])
    tu = tmp / "kernel_headers.cpp"
    tu.write_text("".join('#include "%s"\n' % h.relative_to(root).as_posix() for h in headers))
    out = run([clang, *flags, "-fsyntax-only", "-include-pch", str(pch), "-I", str(root),
               "-Xclang", "-ast-dump=json", str(tu)])
    return json.loads(out)


def fill_locations(node, state):
    """The JSON dumper omits a location's file and line when they repeat the
    previous location written; restore them, in document order."""
    if isinstance(node, dict):
        if "offset" in node:
            if "file" in node:
                state[0] = node["file"]
            if "line" in node:
                state[1] = node["line"]
            node["file"], node["line"] = state
            return
        for value in node.values():
            fill_locations(value, state)
    elif isinstance(node, list):
        for value in node:
            fill_locations(value, state)


def where(decl):
    loc = decl.get("loc", {})
    loc = loc.get("expansionLoc", loc)
    return loc.get("file", ""), loc.get("line", 0)


def collect(node, out):
    for child in node.get("inner", ()):
        kind = child.get("kind", "")
        if child.get("isImplicit"):
            continue
        if kind in FUNCTION_KINDS:
            out.append(child)
        elif kind in SCOPE_KINDS:
            collect(child, out)


def declared_needing_definition(ast, kernel_dir):
    decls = []
    collect(ast, decls)
    groups = {}
    for d in decls:
        name = d.get("mangledName")
        if name:  # members of class templates have none
            groups.setdefault(name, []).append(d)
    needed = {}
    for name, redecls in groups.items():
        in_header = any(
            d.get("explicitlyDefaulted") or d.get("explicitlyDeleted")
            or any(c.get("kind") in BODY_KINDS for c in d.get("inner", ()))
            for d in redecls)
        pure = any(d.get("pure") for d in redecls) and redecls[0]["kind"] != "CXXDestructorDecl"
        if in_header or pure:
            continue
        for d in redecls:
            file, line = where(d)
            path = Path(file).resolve() if file else None
            if path and kernel_dir in path.parents:
                needed[name] = (d["kind"], "%s:%s" % (path.relative_to(kernel_dir.parent), line))
                break
    return needed


def variants(name, kind):
    # One declared constructor or destructor stands for its complete, base and
    # deleting variants; the AST names the complete one.
    if kind == "CXXConstructorDecl":
        marks, alts = ("C1E",), ("C1E", "C2E", "C3E")
    elif kind == "CXXDestructorDecl":
        marks, alts = ("D1E",), ("D0E", "D1E", "D2E")
    else:
        return [name]
    out = [name]
    for mark in marks:
        for m in re.finditer(mark, name):
            out += [name[:m.start()] + alt + name[m.end():] for alt in alts]
    return out


def defined_symbols(nm, library):
    text = run([nm, "-g", "--defined-only", "-P", str(library)])
    return {line.split()[0] for line in text.splitlines() if len(line.split()) >= 2}


def demangle(cxxfilt, names):
    if not names:
        return {}
    text = run([cxxfilt], input="\n".join(names) + "\n")
    return dict(zip(names, text.splitlines()))


def read_allowlist(path):
    lines = [l.strip() for l in path.read_text().splitlines()]
    return [l for l in lines if l and not l.startswith("#")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--clang", required=True)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--cxxfilt", required=True)
    ap.add_argument("--library", required=True, type=Path)
    ap.add_argument("--source-root", required=True, type=Path)
    ap.add_argument("--allowlist", required=True, type=Path)
    args = ap.parse_args()

    start = time.monotonic()
    root = args.source_root.resolve()
    kernel_dir = root / "kernel"
    headers = sorted(p for p in kernel_dir.rglob("*") if p.suffix in (".h", ".hpp"))
    with tempfile.TemporaryDirectory() as tmp:
        ast = dump_ast(args.clang, root, headers, Path(tmp))
    fill_locations(ast, ["", 0])
    needed = declared_needing_definition(ast, kernel_dir)
    defined = defined_symbols(args.nm, args.library)

    missing = sorted(n for n, (kind, _) in needed.items()
                     if not any(v in defined for v in variants(n, kind)))
    signature = demangle(args.cxxfilt, sorted(needed))
    allowed = read_allowlist(args.allowlist)
    allowed_set = set(allowed)
    missing_sigs = {signature[n] for n in missing}

    failures = []
    for n in missing:
        if signature[n] not in allowed_set:
            failures.append("declared, never defined: %s  (%s)" % (signature[n], needed[n][1]))
    declared_sigs = set(signature.values())
    for entry in allowed:
        if entry not in declared_sigs:
            failures.append("allowlisted, no longer declared (drop the line): %s" % entry)
        elif entry not in missing_sigs:
            failures.append("allowlisted, now defined (drop the line): %s" % entry)
    if len(allowed_set) != len(allowed):
        failures.append("allowlist has duplicate lines")

    print("%d kernel functions need a definition from the library, %d allowlisted gaps, %.1f s"
          % (len(needed), len(allowed_set), time.monotonic() - start))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
