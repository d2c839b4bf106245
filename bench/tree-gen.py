#!/usr/bin/env python3
"""Generates a folder tree for the index and search benchmarks.

usage: tree-gen.py [--text] ROOT [ENTRIES]   (default 1000000)

The shape is fixed by a seeded generator, so two runs make the same tree:
folders of 1 to 60 entries (about 1 in 12 entries a folder), up to 8 levels,
names of 3 to 40 characters from a mix of words, digits and a few non-ASCII
letters, common extensions, sizes from 0 bytes to a few MB (sparse files: the
tree takes little disk). A tree that already has the marker file of the same
entry count is left as it is.

--text gives the ".txt" files real text (lines of the same words, up to 64 KB
each, about 8 KB on average) in place of sparse zeros, for the content
benchmark: a file of zeros is skipped by tools that stop at binary data, and
measures nothing. The shape of the tree stays the same.
"""
import collections
import os
import random
import sys

# Names as real disks have them: accents, Cyrillic, CJK, emoji outside the
# BMP, blanks, upper-case extensions, hidden files.
WORDS = ["report", "photo", "IMG", "data", "backup", "music", "pizza", "notes", "draft", "final",
         "Canon", "Nikon", "holiday", "invoice", "scan", "readme", "config", "log", "video", "track",
         "Müller", "café", "год", "日本", "résumé", "project", "src", "test", "build", "index",
         "\U0001F3B5", "写真"]
EXTS = ["", ".txt", ".pdf", ".jpg", ".png", ".mp3", ".doc", ".xlsx", ".c", ".h", ".py", ".log",
        ".zip", ".tif", ".html", ".json", ".TXT", ".JPG"]


def name(rng):
    parts = [rng.choice(WORDS) for _ in range(rng.randint(1, 3))]
    text = rng.choice(["_", "-", " ", ""]).join(parts)
    if rng.random() < 0.4:
        text += str(rng.randint(0, 99999))
    if rng.random() < 0.02:
        text = "." + text
    return text[:40]


def text(rng):
    size = min(int(rng.expovariate(1 / 8000)), 65536)
    lines, length = [], 0
    while length < size:
        line = " ".join(rng.choice(WORDS + ["the", "and", "of", "Pizza"]) for _ in range(rng.randint(3, 14)))
        lines.append(line)
        length += len(line.encode()) + 1
    return ("\n".join(lines) + "\n").encode()[:size]


def main():
    args = sys.argv[1:]
    with_text = "--text" in args
    args = [a for a in args if a != "--text"]
    if not args:
        sys.exit(__doc__)
    root = args[0]
    total = int(args[1]) if len(args) > 1 else 1000000
    marker = os.path.join(root, ".tree-gen-%d%s" % (total, "-text" if with_text else ""))
    if os.path.exists(marker):
        print("tree-gen: %s already holds %d entries" % (root, total))
        return
    rng = random.Random(20240611)  # fixed: the same tree every time
    text_rng = random.Random(7)  # its own, so the tree's shape does not depend on --text
    os.makedirs(root, exist_ok=True)
    made = 0
    queue = collections.deque([(root, 1)])
    while made < total:
        if not queue:
            queue.append((root, 1))
        folder, depth = queue.popleft()
        for _ in range(rng.randint(1, 60)):
            if made >= total:
                break
            folder_entry = depth < 8 and rng.random() < 0.08
            entry = os.path.join(folder, name(rng) + ("" if folder_entry else rng.choice(EXTS)))
            if os.path.exists(entry):
                continue
            if folder_entry:
                os.mkdir(entry)
                queue.append((entry, depth + 1))
            else:
                with open(entry, "wb") as f:
                    size = int(rng.expovariate(1 / 200000))
                    if with_text and entry.lower().endswith(".txt"):
                        f.write(text(text_rng))
                    elif size:
                        f.truncate(size)
            made += 1
    open(marker, "w").close()
    print("tree-gen: made %d entries under %s" % (made, root))


if __name__ == "__main__":
    main()
