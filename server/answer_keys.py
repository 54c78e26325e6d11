#!/usr/bin/env python3
"""Turns the answer keys of server/deployment.ini into CryptoAPI key blobs.

The installer verifies answer signatures with CryptImportKey, which takes a
PUBLICKEYBLOB, not the DER SubjectPublicKeyInfo the operator writes into the
deployment data. The build runs this script at configure time
(server/CMakeLists.txt) and compiles the header it writes, so the program
needs nothing beyond advapi32 to use the keys.

Plain Python: the interpreter the build finds may have no third-party
modules. A refused key ends the script with "error: ..." on stderr and exit
status 1; a build whose production hosts are real names but which has no
production key prints a line starting "warning:" on stdout.

Test fixtures reuse publickeyblob_from_spki().
"""

import argparse
import base64
import binascii
import struct
import sys

RSA_ENCRYPTION_OID = bytes.fromhex("2a864886f70d010101")  # 1.2.840.113549.1.1.1
ALLOWED_BITS = (2048, 3072)
MAX_KEYS = 2

PUBLICKEYBLOB = 6
CUR_BLOB_VERSION = 2
CALG_RSA_KEYX = 0xA400
RSA1_MAGIC = 0x31415352  # "RSA1"


class KeyError_(ValueError):
    """A key the build refuses."""


def _read_tlv(data, pos, expected_tag):
    """Reads one DER element at `pos`; returns (content, next position)."""
    if pos + 2 > len(data):
        raise KeyError_("truncated DER")
    tag = data[pos]
    if tag != expected_tag:
        raise KeyError_("DER tag 0x%02x where 0x%02x was expected" % (tag, expected_tag))
    length = data[pos + 1]
    pos += 2
    if length & 0x80:
        count = length & 0x7F
        if count == 0 or count > 4 or pos + count > len(data):
            raise KeyError_("bad DER length")
        length = int.from_bytes(data[pos:pos + count], "big")
        pos += count
    if pos + length > len(data):
        raise KeyError_("truncated DER")
    return data[pos:pos + length], pos + length


def _positive_integer(content):
    if not content or content[0] & 0x80:
        raise KeyError_("negative or empty INTEGER")
    return int.from_bytes(content, "big")


def parse_rsa_spki(der):
    """Returns (modulus, exponent) of a DER SubjectPublicKeyInfo of an RSA key."""
    spki, end = _read_tlv(der, 0, 0x30)
    if end != len(der):
        raise KeyError_("bytes after the SubjectPublicKeyInfo")
    algorithm, pos = _read_tlv(spki, 0, 0x30)
    oid, after_oid = _read_tlv(algorithm, 0, 0x06)
    if oid != RSA_ENCRYPTION_OID:
        raise KeyError_("not an RSA key (algorithm OID %s)" % oid.hex())
    # The parameters of rsaEncryption are NULL (or absent).
    if after_oid != len(algorithm) and algorithm[after_oid:] != b"\x05\x00":
        raise KeyError_("unexpected RSA algorithm parameters")
    bits, pos = _read_tlv(spki, pos, 0x03)
    if pos != len(spki):
        raise KeyError_("bytes after the public key")
    if not bits or bits[0] != 0:
        raise KeyError_("public key BIT STRING with unused bits")
    rsa_key = bits[1:]
    sequence, end = _read_tlv(rsa_key, 0, 0x30)
    if end != len(rsa_key):
        raise KeyError_("bytes after the RSAPublicKey")
    modulus_bytes, pos = _read_tlv(sequence, 0, 0x02)
    exponent_bytes, pos = _read_tlv(sequence, pos, 0x02)
    if pos != len(sequence):
        raise KeyError_("bytes after the RSA exponent")
    return _positive_integer(modulus_bytes), _positive_integer(exponent_bytes)


def publickeyblob_from_spki(der):
    """The CryptoAPI PUBLICKEYBLOB of an RSA SubjectPublicKeyInfo (DER bytes).

    Raises ValueError for anything but an RSA key of 2048 or 3072 bits with an
    exponent that fits 32 bits."""
    modulus, exponent = parse_rsa_spki(der)
    bitlen = modulus.bit_length()
    if bitlen not in ALLOWED_BITS:
        raise KeyError_("RSA key of %d bits (only %s are taken)" %
                        (bitlen, " or ".join(str(b) for b in ALLOWED_BITS)))
    if exponent < 3 or exponent % 2 == 0 or exponent >= 1 << 32:
        raise KeyError_("RSA exponent %d is not an odd number of at most 32 bits" % exponent)
    header = struct.pack("<BBHI", PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RSA_KEYX)
    rsapubkey = struct.pack("<III", RSA1_MAGIC, bitlen, exponent)
    return header + rsapubkey + modulus.to_bytes(bitlen // 8, "little")


def blobs_from_value(value):
    """The blobs of one ini value: zero, one or two comma-separated keys."""
    value = value.strip()
    if not value:
        return []
    texts = [t.strip() for t in value.split(",")]
    if len(texts) > MAX_KEYS:
        raise KeyError_("%d keys (at most %d)" % (len(texts), MAX_KEYS))
    blobs = []
    for number, text in enumerate(texts, 1):
        try:
            der = base64.b64decode(text, validate=True)
        except (binascii.Error, ValueError):
            raise KeyError_("key %d is not base64" % number)
        if not der:
            raise KeyError_("key %d is empty" % number)
        try:
            blobs.append(publickeyblob_from_spki(der))
        except KeyError_ as e:
            raise KeyError_("key %d: %s" % (number, e))
    return blobs


def read_ini(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#") or "=" not in line:
                continue
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


def _host_name(host):
    return host.rsplit(":", 1)[0] if ":" in host else host


def is_reserved_host(host):
    name = _host_name(host).lower().rstrip(".")
    return name == "invalid" or name.endswith(".invalid")


def header_text(production, test):
    """The C++ header: each blob as a byte array, and for each host set a
    list of (bytes, size) that ends with {nullptr, 0} (C++ has no empty
    arrays)."""
    lines = [
        "// Generated from server/deployment.ini by server/answer_keys.py.",
        "// Do not edit: change the data file and rebuild.",
        "#pragma once",
        "",
        "// CryptoAPI PUBLICKEYBLOBs of the answer keys, key 1 first; each list",
        "// ends with an entry of size 0.",
        "struct QivAnswerKeyBlob {",
        "  const unsigned char* bytes;",
        "  unsigned size;",
        "};",
    ]
    for name, blobs in (("kAnswerKey", production), ("kTestAnswerKey", test)):
        for index, blob in enumerate(blobs, 1):
            lines.append("constexpr unsigned char %s%d[] = {" % (name, index))
            for start in range(0, len(blob), 12):
                chunk = blob[start:start + 12]
                lines.append("    " + ", ".join("0x%02x" % b for b in chunk) + ",")
            lines.append("};")
        entries = ["{%s%d, sizeof(%s%d)}" % (name, i, name, i)
                   for i in range(1, len(blobs) + 1)]
        lines.append("constexpr QivAnswerKeyBlob %ss[] = {%s};" %
                     (name, ", ".join(entries + ["{nullptr, 0}"])))
    return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ini", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    values = read_ini(args.ini)
    blobs = {}
    for key in ("answer_keys", "test_answer_keys"):
        try:
            blobs[key] = blobs_from_value(values.get(key, ""))
        except KeyError_ as e:
            print("error: %s: %s: %s" % (args.ini, key, e), file=sys.stderr)
            return 1
    if not blobs["answer_keys"]:
        real = [h for h in (values.get("api_host", ""), values.get("web_host", ""))
                if h and not is_reserved_host(h)]
        if real:
            print("warning: %s: no answer_keys, yet the production hosts (%s) are real "
                  "names: the installer will take their answers unsigned" %
                  (args.ini, ", ".join(real)))
    text = header_text(blobs["answer_keys"], blobs["test_answer_keys"])
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return 0  # unchanged: no rebuild of its users
    except OSError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
