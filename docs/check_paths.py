#!/usr/bin/env python3
"""Fails when a document names a repository path that does not exist.

    docs/check_paths.py [FILE.md ...]

Without arguments it reads docs/*.md and Bench/README.md (when there is one), from the
repository this script lives in. It prints each missing path with the file and line that
names it, and exits with 1 if there is any (0 when every path exists).

Which text is a path (the rule writers follow):

- Only text inside inline backticks counts (`like this`); fenced code blocks (```) are examples
  and are not read. A backtick span is split at spaces, so `umbrix test Tests/Content` checks
  its path word; quotes, brackets and trailing punctuation around a word are dropped, and so is
  a ":LINE" suffix (`Source/Engine/World/World.cpp:74`).
- A word is checked when it starts with a top-level folder or is a top-level file of the
  repository (CHECKED_FOLDERS, CHECKED_FILES below). A word starting with Engine/, UmbrixGame/
  or Runner/ is a path below Source/ (the include root: `#include "Engine/Object/Object.h"`).
- A word holding a placeholder or a pattern is an example and is skipped: any of < > * ? { } $
  or "...". Write a made-up name as `Tests/Content/<Name>_test.lua`.
- A path ending in "/" must be a folder.
- Paths under PENDING are being added and are skipped until they land.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

CHECKED_FOLDERS = (".ci/", "Bench/", "Content/", "Examples/", "Fuzz/", "Source/", "Tests/", "cmake/",
                   "docs/")
CHECKED_FILES = ("CMakeLists.txt", "CMakePresets.json", "README.md", "dev.sh", ".clang-format")
# Include-root forms: checked below Source/.
SOURCE_ROOTS = ("Engine/", "UmbrixGame/", "Runner/")

# ---- Paths being added right now (the platform layer). Remove an entry once its folder exists.
PENDING = (
    "Source/Engine/Platform/",
    "Source/Engine/Render/",
)
# ----

PLACEHOLDER = re.compile(r"[<>*?{}$]|\.\.\.")
SPAN = re.compile(r"`([^`\n]+)`")
LINE_SUFFIX = re.compile(r":\d+(-\d+)?$")
STRIP = "\"'()[],;:."


def candidate(word: str) -> str | None:
    """The repository path (relative to ROOT) that word names, or None when it names none."""
    word = word.strip(STRIP) if not word.endswith("/") else word.lstrip(STRIP)
    word = LINE_SUFFIX.sub("", word)
    if not word or PLACEHOLDER.search(word):
        return None
    if word.startswith(SOURCE_ROOTS):
        return "Source/" + word
    if word.startswith(CHECKED_FOLDERS) or word in CHECKED_FILES:
        return word
    return None


def missing_paths(document: pathlib.Path):
    """(line number, path) for every path the document names that does not exist."""
    in_fence = False
    for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), start=1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            continue
        if in_fence:
            continue
        for span in SPAN.findall(line):
            for word in span.split():
                path = candidate(word)
                if path is None or path.startswith(PENDING):
                    continue
                target = ROOT / path
                exists = target.is_dir() if path.endswith("/") else target.exists()
                if not exists:
                    yield number, path


def main(arguments: list[str]) -> int:
    if arguments:
        documents = [pathlib.Path(a) for a in arguments]
    else:
        documents = sorted((ROOT / "docs").glob("*.md"))
        if (ROOT / "Bench" / "README.md").exists():
            documents.append(ROOT / "Bench" / "README.md")
    failures = 0
    for document in documents:
        if not document.exists():
            print(f"{document}: no such document", file=sys.stderr)
            failures += 1
            continue
        for number, path in missing_paths(document):
            shown = document.relative_to(ROOT) if document.is_absolute() and ROOT in document.parents else document
            print(f"{shown}:{number}: '{path}' does not exist", file=sys.stderr)
            failures += 1
    if failures:
        print(f"{failures} path(s) named in the documents do not exist", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
