"""Signatures and digests of the product server's answers, for the servers
that make them (the operator's tools/answer_sign.py, the local test server
testing/product_server.py). The installer checks them with the CryptoAPI.

An answer carries the response header

    X-Qiv-Signature: N:BASE64

N is the number of the key (1 or 2: its place in deployment.ini's
answer_keys), BASE64 the RSASSA-PKCS1-v1_5 SHA-256 signature of a message
that binds the body to the request it answers:

    package answer       "qiv-answer-1\\n" + S + "\\n" + body
                         (S: the value of the request's "sign" parameter)
    game-center answer   "qiv-game-1\\n" + G + "\\n" + body
                         (G: the game id of the path /games/simulator/<G>)

body is the answer's bytes exactly as sent. The package answer also names
the SHA-256 of its packs ("fileSha256", "rcFileSha256": 64 lower-case hex
digits) and conf.ini gives each preload package's ("sha256").

Everything RSA goes through the openssl command: the Pythons these scripts
run under need no module beyond the standard library. Any thread.
"""

import base64
import hashlib
import os
import subprocess
import tempfile

HEADER = "X-Qiv-Signature"
ANSWER_CONTEXT = b"qiv-answer-1"
GAME_CONTEXT = b"qiv-game-1"


def answer_message(sign, body):
    """The signed message of a package answer; `sign` as str or bytes."""
    return ANSWER_CONTEXT + b"\n" + _bytes(sign) + b"\n" + body


def game_message(game_id, body):
    """The signed message of a game-center answer."""
    return GAME_CONTEXT + b"\n" + _bytes(game_id) + b"\n" + body


def sign(message, key_path):
    """The PKCS#1 v1.5 SHA-256 signature (raw bytes) of `message` with the
    private key in the PEM file `key_path`. Raises CalledProcessError when
    openssl fails (no such key, not a private key)."""
    return subprocess.run(
        ["openssl", "dgst", "-sha256", "-sign", key_path],
        input=message, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        check=True).stdout


def header_value(number, signature):
    """The header's value "N:BASE64"."""
    return "%d:%s" % (number, base64.b64encode(signature).decode("ascii"))


def verify(message, signature, public_key):
    """Whether `signature` is a good signature of `message` by the public
    key `public_key`: a PEM file's path, or the base64 of the key's DER
    SubjectPublicKeyInfo as deployment.ini holds it."""
    with tempfile.TemporaryDirectory(prefix="qiv-verify.") as work:
        key_path = public_key
        if not os.path.isfile(public_key):
            key_path = os.path.join(work, "key.pem")
            with open(key_path, "w") as f:
                f.write(spki_pem(public_key))
        signature_path = os.path.join(work, "signature")
        with open(signature_path, "wb") as f:
            f.write(signature)
        done = subprocess.run(
            ["openssl", "dgst", "-sha256", "-verify", key_path, "-signature",
             signature_path], input=message, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        return done.returncode == 0


def spki_pem(spki_base64):
    """A PEM public key from the base64 of its DER SubjectPublicKeyInfo."""
    text = "".join(spki_base64.split())
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return "-----BEGIN PUBLIC KEY-----\n%s\n-----END PUBLIC KEY-----\n" % (
        "\n".join(lines))


def public_spki_base64(key_path):
    """The base64 of the DER SubjectPublicKeyInfo of the key in `key_path`
    (a private or a public PEM key): the value deployment.ini takes."""
    with open(key_path, "rb") as f:
        pem = f.read()
    private = b"PRIVATE KEY" in pem
    der = subprocess.run(
        ["openssl", "pkey", "-outform", "DER"] +
        (["-pubout"] if private else ["-pubin"]),
        input=pem, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        check=True).stdout
    return base64.b64encode(der).decode("ascii")


def file_sha256(path):
    """Lower-case hex SHA-256 of a file, read in pieces."""
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            digest.update(piece)
    return digest.hexdigest()


def _bytes(text):
    return text if isinstance(text, bytes) else text.encode("utf-8")
