#!/usr/bin/python3
"""A certificate authority of the tests' own and the server certificates the TLS tests need.

Usage: make_certificates.py FOLDER
Writes into FOLDER:
  ca.pem            the authority the tests trust (through SSL_CERT_FILE)
  good.pem/.key     localhost and 127.0.0.1, signed by it, valid now
  othername.pem/.key  mail.example.org only, signed by it
  expired.pem/.key  localhost, signed by it, expired yesterday
  untrusted.pem/.key  localhost, signed by another authority that nobody trusts
"""

import datetime
import ipaddress
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common)])


def authority(common, now):
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder()
            .subject_name(name(common)).issuer_name(name(common))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=30))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True,
                                         crl_sign=True, content_commitment=False,
                                         key_encipherment=False, data_encipherment=False,
                                         key_agreement=False, encipher_only=False,
                                         decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def server(ca, names, ips, before, after):
    ca_key, ca_cert = ca
    key = ec.generate_private_key(ec.SECP256R1())
    alt = [x509.DNSName(n) for n in names] + [x509.IPAddress(ipaddress.ip_address(i)) for i in ips]
    cert = (x509.CertificateBuilder()
            .subject_name(name(names[0])).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(before).not_valid_after(after)
            .add_extension(x509.SubjectAlternativeName(alt), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]),
                           critical=False)
            .sign(ca_key, hashes.SHA256()))
    return key, cert


def write(folder, base, key, cert):
    with open(os.path.join(folder, base + ".pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(folder, base + ".key"), "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.PEM,
                                      serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))


def main(folder):
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    ca = authority("Marjolet Test Authority", now)
    stranger = authority("Unknown Authority", now)
    write(folder, "ca", None, ca[1])
    write(folder, "good", *server(ca, ["localhost"], ["127.0.0.1"], now - day, now + day))
    write(folder, "othername", *server(ca, ["mail.example.org"], [], now - day, now + day))
    write(folder, "expired", *server(ca, ["localhost"], ["127.0.0.1"], now - 3 * day, now - day))
    write(folder, "untrusted",
          *server(stranger, ["localhost"], ["127.0.0.1"], now - day, now + day))


if __name__ == "__main__":
    main(sys.argv[1])
