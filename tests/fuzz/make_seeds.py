#!/usr/bin/env python3
"""Writes the seed corpora of the project reader fuzz target (whole projects of every
layout version, with web items kept whatever the file system holds, long strings and odd
byte values) and of the output readers (the layouts of FuzzOutputFiles.h: stand-alone
programs, packed and unpacked screen savers, some of them damaged; self-installing
programs, with hostile entry names among them).

Run from any folder: python3 make_seeds.py [CORPUS-FOLDER]  (default: corpus beside it)."""
import os
import struct
import sys

corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
out = os.path.join(corpus, "project")
os.makedirs(out, exist_ok=True)


def i32(v):
    return struct.pack("<I", (~v) & 0xFFFFFFFF)


def s(text):
    b = text.encode("utf-8") if isinstance(text, str) else text
    return struct.pack("<I", len(b)) + bytes((~c) & 0xFF for c in b)


def project(version, media, music, effects=(1, 2, 18), note="note", theme="Luna", flag=1):
    b = i32(0xFFEEFFEE - (1 << 32)) + i32(version)
    for t in ("Title", "Author", "(c)", "http://example.com", "a@example.com"):
        b += s(t)
    b += i32(flag) + i32(0) + i32(3)
    b += s("Arial") + i32(0xFF) + i32(1) + i32(10) + i32(3)
    b += i32(1) + i32(15) + i32(0) * 3 + i32(2) + i32(0) * 2 + i32(6) + i32(0) * 3 + i32(1) + i32(5) + i32(0) * 2
    b += i32(2) + i32(0x00FF00) + i32(0) + i32(0xFFFFFF) + i32(0) + i32(1) + s("bk.png") + i32(-1) + i32(0) + i32(1)
    b += i32(40) + i32(1) + i32(len(effects)) + b"".join(i32(e) for e in effects)
    b += s(note) + s("banner.jpg") + s("sale\r\ninfo") + s("https://buy.example.com") + s("") + s("") + i32(0)
    b += i32(1) + i32(1) + i32(0) * 5 + i32(0) + i32(100) + i32(-1) + s("static.jpg") + i32(1) + i32(0) + i32(-1)
    if version >= 0x10001:
        b += i32(0)
    if version >= 0x10005:
        b += s(theme)
    for items in (media, music):
        b += i32(len(items))
        for kind, caption, name, ext, offset in items:
            b += i32(kind) + s(caption) + s(name)
            if version >= 0x10001:
                b += s(ext)
            b += i32(offset) + i32(10) + i32(400) + i32(300) + i32(12)
    return b


web = [(1, "img", "http://x/a.jpg", "", -5), (2, "swf", "http://x/b.swf", "", -5), (4, "real", "rtsp://x/c.rm", "", -5)]
packed = [(1, "p", "abc", ".JPG", 0), (3, "movie", "Sea.001", ".mpg", -2)]
music = [(5, "song", "http://x/s.mp3", "", -5)]
seeds = {
    "v10000.ssp": project(0x10000, web, music),
    "v10003.ssp": project(0x10003, packed, music),
    "v10005.ssp": project(0x10005, web + packed, music),
    "empty-lists.ssp": project(0x10005, [], [], effects=()),
    "long-note.ssp": project(0x10005, web, [], note="n" * 700),
    "cp1252.ssp": project(0x10005, web, [], note=b"Caf\xe9 \x80"),
    "byte256.ssp": project(0x10005, [], [], flag=256),
    "future-version.ssp": project(0x20000, web, music),
    "all-effects.ssp": project(0x10005, [], [], effects=tuple(range(1, 124))),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
with open(os.path.join(out, "truncated.ssp"), "wb") as f:
    f.write(seeds["v10005.ssp"][:150])


# Output layouts: a selector byte (0 stand-alone, 1 packed, 2 unpacked), then the files.
def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def stand_alone(stub_bytes=64, blob_bytes=40, start=None, extra=b""):
    stub = b"MZ" + bytes(stub_bytes - 2)
    blob = bytes((i * 7) & 0xFF for i in range(blob_bytes))
    media = [(1, "picture", "a.jpg", ".jpg", stub_bytes), (3, "movie", "b.mpg", ".mpg", stub_bytes + 10)]
    music = [(5, "song", "c.mp3", ".mp3", stub_bytes + 20), (5, "web song", "http://x/s.mp3", "", -5)]
    body = project(0x10005, media, music)
    at = stub_bytes + blob_bytes if start is None else start
    return b"\0" + stub + blob + body + extra + le32(at) + le32(0xFFEEFFEE)


def packed(mda_bytes=40, offsets=(0, 10, 20), entries=("Show.001", "show.002")):
    media = [(1, "picture", "a.jpg", ".jpg", offsets[0]), (3, "movie", "b.mpg", ".mpg", offsets[1])]
    media += [(3, "entry", name, ".mpg", -2) for name in entries]
    music = [(5, "song", "c.mp3", ".mp3", offsets[2])]
    body = project(0x10005, media, music)
    return b"\1" + le32(len(body)) + body + bytes(range(mda_bytes))


def unpacked():
    media = [(1, "web", "http://x/a.jpg", "", -5), (1, "local", "/nonexistent/a.jpg", ".jpg", -1)]
    return b"\2" + project(0x10005, media, [])


layouts = {
    "stand-alone.bin": stand_alone(),
    "stand-alone-start-outside.bin": stand_alone(start=1 << 30),
    "stand-alone-gap.bin": stand_alone(extra=b"gap"),
    "packed.bin": packed(),
    "packed-past-archive.bin": packed(offsets=(0, 35, 2000)),
    "packed-hostile-entry.bin": packed(entries=("../Show.001", "Show.999")),
    "unpacked.bin": unpacked(),
}
for target in ("playercore", "player"):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in layouts.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# Self-installing programs: stub, installation header, document blocks, entries, end, trailer.
def ostr(text):
    b = text.encode("utf-8") if isinstance(text, str) else text
    return le32(len(b)) + b


def block(data):
    return le32(len(data)) + data


def installer(entries, license="License.txt", icon="", picture="", use_picture=False, extra=b"", start=None):
    stub = b"MZ" + bytes(30)
    header = ostr("Sea") + ostr("(c) Sea") + ostr("http://example.com") + ostr(license) + ostr("") + ostr("After.txt")
    header += le32(0xFF0000) + le32(0x0000FF) + le32(1)
    header += b"".join(le32(v) for v in (1, 1, 0, 1, 0, 1, 1))
    header += ostr("Sea saver") + ostr(icon) + ostr(picture)
    header += b"".join(le32(v) for v in (int(use_picture), 1, 0))
    header += ostr("Luna")
    documents = b""
    for name, present in ((license, bool(license)), ("", False), ("After.txt", True), (icon, bool(icon)),
                          (picture, use_picture)):
        if present:
            documents += block(b"text of " + name.encode())
    body = b"".join(ostr(name) + block(data) for name, data in entries)
    data = header + documents + body + le32(0xFFFFFFFF) + extra
    at = len(stub) if start is None else start
    return stub + data + le32(at) + le32(0xFFEEFFEE)


entries = [("Sea.scr", b"MZ screen saver"), ("Sea.ssp", b"project bytes"), ("Sea.mda", bytes(range(64)))]
installers = {
    "installer.exe": installer(entries),
    "installer-pictures.exe": installer(entries, icon="Sea.ico", picture="Back.bmp", use_picture=True),
    "installer-no-entries.exe": installer([], license=""),
    "installer-same-names.exe": installer(entries + [("Sea.ssp", b"second")]),
    "installer-hostile-names.exe": installer([("../escape.txt", b"x"), ("C:evil", b"y"), ("a/b", b"z")]),
    "installer-hostile-document.exe": installer(entries, license="..\\License.txt"),
    "installer-left-over.exe": installer(entries, extra=b"left over"),
    "installer-start-outside.exe": installer(entries, start=1 << 20),
}
folder = os.path.join(corpus, "installer")
os.makedirs(folder, exist_ok=True)
for name, data in installers.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
