#!/usr/bin/env python3
"""Writes the fixed signature vectors of testing/fixtures/answer_signature/.

The tests of the signature check (installer/util/rsa_verify_test.cpp,
server/answer_signature_test.cpp) read these files; they are committed, so
this script runs only when the vectors are to be remade:

    python3 testing/make_signature_fixtures.py [--out DIR]

It signs with openssl (RSASSA-PKCS1-v1_5, SHA-256) using the test keys of
testing/keys and one more 2048-bit key made here whose private half is
thrown away (the "other" key: a good signature by a key nobody trusts).
The key blobs come from server/answer_keys.py, as the build makes them.

Files:
  key1.blob, key2.blob, other.blob  PUBLICKEYBLOBs (key 1: RSA 2048, key 2:
                                    RSA 3072, other: RSA 2048)
  body.json, sign.txt               a package answer and the sign= value of
                                    the request it answers
  package.msg                       "qiv-answer-1\\n" + sign + "\\n" + body
  package_key1.sig, package_key2.sig, package_other.sig
                                    raw big-endian signatures of package.msg
  package_key1.header, package_key2.header, package_other.header
                                    "N:BASE64" header values (other as "1:")
  game_id.txt, game_key2.header     a game id and key 2's header value over
                                    "qiv-game-1\\n" + id + "\\n" + body.json
"""

import argparse
import base64
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "server"))
from answer_keys import publickeyblob_from_spki  # noqa: E402

BODY = (b'{"errNo":"0","downloadUrl":"http://127.0.0.1:8888/pack/QivPack.7z",'
        b'"fileSize":"123456789","fileSha256":'
        b'"0f343b0931126a20f133d67c2b018a3b5d2d3b4b6b0c2b5e9f6e7a6c5d4e3f21"}')
SIGN = b"7d1b9c0e4f6a2b3c8d9e0f1a2b3c4d5e"
GAME_ID = b"20481"


def openssl(*args, data=None):
    return subprocess.run(["openssl", *args], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


def spki_der(private_pem):
    return openssl("pkey", "-in", private_pem, "-pubout", "-outform", "DER")


def sign(private_pem, message):
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(message)
    try:
        return openssl("dgst", "-sha256", "-sign", private_pem, f.name)
    finally:
        os.unlink(f.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(HERE, "fixtures", "answer_signature"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    keys_dir = os.path.join(HERE, "keys")
    with tempfile.TemporaryDirectory() as scratch:
        other = os.path.join(scratch, "other.pem")
        openssl("genpkey", "-quiet", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                "-out", other)
        keys = {
            "key1": os.path.join(keys_dir, "answer_test_key.pem"),
            "key2": os.path.join(keys_dir, "answer_test_key2.pem"),
            "other": other,
        }
        files = {"body.json": BODY, "sign.txt": SIGN, "game_id.txt": GAME_ID}
        package = b"qiv-answer-1\n" + SIGN + b"\n" + BODY
        files["package.msg"] = package
        for name, pem in keys.items():
            files[name + ".blob"] = publickeyblob_from_spki(spki_der(pem))
            signature = sign(pem, package)
            number = "2" if name == "key2" else "1"
            files["package_%s.sig" % name] = signature
            files["package_%s.header" % name] = (
                number + ":" + base64.b64encode(signature).decode("ascii")).encode("ascii")
        game = b"qiv-game-1\n" + GAME_ID + b"\n" + BODY
        files["game_key2.header"] = b"2:" + base64.b64encode(sign(keys["key2"], game))
    for name, data in sorted(files.items()):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
