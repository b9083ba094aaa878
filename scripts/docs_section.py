#!/usr/bin/env python3
"""Writes a section of a docs page: the text between the page's
<!-- NAME:begin --> and <!-- NAME:end --> marks, which one measuring script owns.

    scripts/docs_section.py PAGE NAME [NOTE] < section

NOTE, when given, opens the section, wrapped, "{commit}" in it replaced by the
commit measured (with "with local changes" when the tree outside docs/
differs from it). The measuring scripts in Python import replace() and commit().
"""
import subprocess
import sys
import textwrap


def commit():
    def git(*args):
        return subprocess.run(["git", *args], capture_output=True, text=True).stdout.strip()
    head = git("rev-parse", "--short", "HEAD") or "unknown"
    # The scripts write docs/ themselves: only changes elsewhere count.
    changed = subprocess.run(["git", "diff", "--quiet", "HEAD", "--", ".", ":!docs"]).returncode != 0
    return head + (" with local changes" if changed else "")


def replace(page, name, section, note=None):
    begin, end = "<!-- %s:begin -->" % name, "<!-- %s:end -->" % name
    with open(page) as f:
        content = f.read()
    start, stop = content.find(begin), content.find(end)
    if start < 0 or stop < start:
        sys.exit("%s: no %s ... %s marks" % (page, begin, end))
    text = section.strip("\n") + "\n"
    if note:
        text = textwrap.fill(note.replace("{commit}", commit()), 88) + "\n\n" + text
    with open(page, "w") as f:
        f.write(content[:start + len(begin)] + "\n" + text + content[stop:])


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    replace(sys.argv[1], sys.argv[2], sys.stdin.read(), sys.argv[3] if len(sys.argv) == 4 else None)
