#!/usr/bin/env python3
"""The operator's tool for signed answers (server/answer_signing.py tells
what is signed). Needs the openssl command.

  answer_sign.py keygen --out KEY.pem [--bits 3072]
      Writes a new RSA private key (mode 600; an existing file is left
      alone) and prints the deployment.ini line with its public half:
      "answer_keys = <base64 DER SubjectPublicKeyInfo>". Keep KEY.pem on
      the server that signs, and nowhere else.
  answer_sign.py pubkey KEY.pem
      Prints the base64 DER SubjectPublicKeyInfo of a private or public
      PEM key, as answer_keys takes it (a second key, for a rotation, goes
      after a comma).
  answer_sign.py sign --key KEY.pem (--sign S | --game G) [--number N] BODY
      Prints the header line "X-Qiv-Signature: N:BASE64" for the answer
      body in the file BODY: a package answer to the request whose sign
      value was S, or the game center's answer for game G. N (default 1)
      is the key's place in answer_keys.
  answer_sign.py digest FILE
      Prints a pack's SHA-256, as the package answer's fileSha256 and
      rcFileSha256 take it.
  answer_sign.py preloads RCPACK.zip [--base DIR] [--out NEW.zip]
      For each preload section of the resource pack's conf.ini, finds the
      package its "url" names below DIR (default: the pack's own folder,
      which the server serves as basePath) and prints "[apkN] url
      sha256=...". With --out, writes a copy of the pack whose conf.ini
      carries those sha256 lines (the others as they were).

Exit status 0, or 1 with a message on stderr.
"""

import argparse
import os
import re
import subprocess
import sys
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "server"))
import answer_keys  # noqa: E402  (the build's key conversion)
import answer_signing  # noqa: E402

SECTION = re.compile(rb"^\s*\[(apk\d+)\]\s*$", re.I)


def keygen(args):
    if os.path.exists(args.out):
        raise SystemExit("answer_sign: %s exists; not replaced" % args.out)
    old_mask = os.umask(0o077)
    try:
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                        "rsa_keygen_bits:%d" % args.bits, "-out", args.out],
                       check=True, stderr=subprocess.PIPE)
    finally:
        os.umask(old_mask)
    print("answer_keys = " + checked_spki(args.out))


def checked_spki(key_path):
    """The key's SPKI in base64, refused as the build would refuse it."""
    spki = answer_signing.public_spki_base64(key_path)
    answer_keys.blobs_from_value(spki)
    return spki


def sign(args):
    with open(args.body, "rb") as f:
        body = f.read()
    if args.game is not None:
        message = answer_signing.game_message(args.game, body)
    else:
        message = answer_signing.answer_message(args.sign, body)
    print("%s: %s" % (answer_signing.HEADER, answer_signing.header_value(
        args.number, answer_signing.sign(message, args.key))))


def conf_preloads(conf):
    """[(section, url)] of conf.ini's bytes, in order."""
    found, section = [], None
    for line in conf.splitlines():
        m = SECTION.match(line)
        if m:
            section = m.group(1).decode("ascii")
            continue
        if line.lstrip().startswith(b"["):
            section = None
        key, eq, value = line.partition(b"=")
        if section and eq and key.strip().lower() == b"url":
            found.append((section, value.strip().decode("utf-8")))
    return found


def with_digests(conf, digests):
    """conf.ini's bytes with each preload section's sha256 line set from
    {section: hex}; line ends as the file has them."""
    newline = b"\r\n" if b"\r\n" in conf else b"\n"
    out, section = [], None

    def close_section():
        if section in digests:
            out.append(b"sha256=" + digests[section].encode("ascii"))

    for line in conf.splitlines():
        if line.lstrip().startswith(b"["):
            close_section()
            m = SECTION.match(line)
            section = m.group(1).decode("ascii") if m else None
        elif section in digests and \
                line.partition(b"=")[0].strip().lower() == b"sha256":
            continue  # replaced at the section's end
        out.append(line)
    close_section()
    return newline.join(out) + newline


def preloads(args):
    base = args.base or os.path.dirname(os.path.abspath(args.rcpack))
    with zipfile.ZipFile(args.rcpack) as z:
        conf_name = next((n for n in z.namelist()
                          if n.lower() == "conf.ini"), None)
        if conf_name is None:
            raise SystemExit("answer_sign: %s holds no conf.ini" % args.rcpack)
        conf = z.read(conf_name)
    digests = {}
    for section, url in conf_preloads(conf):
        path = os.path.join(base, *url.split("/"))
        if not os.path.isfile(path):
            raise SystemExit("answer_sign: [%s] %s: no file %s" % (
                section, url, path))
        digests[section] = answer_signing.file_sha256(path)
        print("[%s] %s sha256=%s" % (section, url, digests[section]))
    if args.out:
        with zipfile.ZipFile(args.rcpack) as source, \
                zipfile.ZipFile(args.out, "w") as z:
            for info in source.infolist():
                data = source.read(info)
                if info.filename == conf_name:
                    data = with_digests(data, digests)
                z.writestr(info, data)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("keygen")
    p.add_argument("--out", required=True)
    p.add_argument("--bits", type=int, default=3072,
                   choices=answer_keys.ALLOWED_BITS)
    p = commands.add_parser("pubkey")
    p.add_argument("key")
    p = commands.add_parser("sign")
    p.add_argument("--key", required=True)
    which = p.add_mutually_exclusive_group(required=True)
    which.add_argument("--sign", help="the package query's sign value")
    which.add_argument("--game", help="the game center's game id")
    p.add_argument("--number", type=int, default=1,
                   choices=range(1, answer_keys.MAX_KEYS + 1))
    p.add_argument("body")
    p = commands.add_parser("digest")
    p.add_argument("file")
    p = commands.add_parser("preloads")
    p.add_argument("rcpack")
    p.add_argument("--base")
    p.add_argument("--out")
    args = parser.parse_args(argv)
    try:
        if args.command == "keygen":
            keygen(args)
        elif args.command == "pubkey":
            print(checked_spki(args.key))
        elif args.command == "sign":
            sign(args)
        elif args.command == "digest":
            print(answer_signing.file_sha256(args.file))
        else:
            preloads(args)
    except (OSError, ValueError, zipfile.BadZipFile) as error:
        raise SystemExit("answer_sign: %s" % error)
    except subprocess.CalledProcessError as error:
        raise SystemExit("answer_sign: %s failed: %s" % (
            error.cmd[0], (error.stderr or b"").decode("utf-8", "replace")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
