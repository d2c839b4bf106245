#!/usr/bin/env python3
"""Makes the benchmark tree of `bench/search.sh`: N entries (files and
folders) under ROOT, with names drawn from a fixed word list and extensions,
so that "pizza" is rare, ".pdf" common and "a" nearly everywhere.

    search_tree.py ROOT N

Files are empty: the search reads only the index. A fixed seed (7) makes the
same tree on every machine, so runs compare.
"""
import os
import random
import sys

# Names as real disks have them: accents, CJK, emoji outside the BMP, blanks,
# upper-case extensions, hidden files.
WORDS = ["report", "invoice", "holiday", "photo", "music", "notes", "draft", "budget", "letter", "scan",
         "backup", "project", "meeting", "summary", "thesis", "recipe", "travel", "family", "archive",
         "contract", "résumé", "Übersicht", "data", "log", "test", "final", "old", "new", "copy", "misc",
         "写真", "音楽", "Café", "naïve", "\U0001F3B5 song", "Ελλάδα"]
EXTS = [".txt", ".pdf", ".jpg", ".png", ".doc", ".odt", ".mp3", ".c", ".h", ".log", ".csv", ".zip", "",
        ".PDF", ".JPG", ".TXT"]


def main():
    root, total = sys.argv[1], int(sys.argv[2])
    rng = random.Random(7)
    made = 0
    folders = [root]
    os.makedirs(root, exist_ok=True)
    while made < total:
        parent = folders[rng.randrange(len(folders))] if len(folders) > 1 else root
        if rng.random() < 0.1 and len(parent.split(os.sep)) < 12:
            name = "%s_%d" % (rng.choice(WORDS), rng.randrange(1000))
            path = os.path.join(parent, name)
            if not os.path.exists(path):
                os.mkdir(path)
                folders.append(path)
                made += 1
            continue
        word = rng.choice(WORDS)
        if rng.random() < 0.0005:
            word = "pizza"
        name = "%s %s %d%s" % (word, rng.choice(WORDS), rng.randrange(100000), rng.choice(EXTS))
        if rng.random() < 0.02:
            name = "." + name
        path = os.path.join(parent, name)
        if os.path.exists(path):
            continue
        with open(path, "wb"):
            pass
        made += 1


if __name__ == "__main__":
    main()
