#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests: Debian's aiosmtpd on a free port.

Usage: smtp_server.py FOLDER
Prints the port on the first line of its output, then serves until it is ended. Each message is
stored as FOLDER/message-N.eml, exactly the bytes of its data after the end of data has been
taken off and the transparency periods removed; FOLDER/message-N.envelope holds the envelope's
sender and recipients, one a line; FOLDER/message-N.json holds the message as Python's own mail
reader decodes it: the names and addresses of From and To, the subject, the character set and
the text of the body (or the reader's error).
"""

import asyncio
import email
import email.header
import email.policy
import email.utils
import json
import os
import sys

from aiosmtpd.smtp import SMTP


def phrase(value):
    """A header value's encoded words decoded as RFC 2047 has it: the blanks between two encoded
    words are not text. (The newer header parser of Python 3.11 keeps them in display names.)"""
    return str(email.header.make_header(email.header.decode_header(value)))


def decoded(data):
    try:
        header = email.message_from_bytes(data)
        sender_name, sender = email.utils.parseaddr(header["From"])
        recipient_name, recipient = email.utils.parseaddr(header["To"])
        message = email.message_from_bytes(data, policy=email.policy.default)
        return {
            "fromName": phrase(sender_name),
            "fromAddress": sender,
            "toName": phrase(recipient_name),
            "toAddress": recipient,
            "subject": phrase(header["Subject"]),
            "charset": message.get_content_charset(),
            "body": message.get_content(),
        }
    except Exception as error:  # what the test shows when the message cannot be read
        return {"error": repr(error)}


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "message-%d" % self.count)
        with open(base + ".envelope", "w", encoding="utf-8") as f:
            f.write(envelope.mail_from + "\n")
            for rcpt in envelope.rcpt_tos:
                f.write(rcpt + "\n")
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(decoded(envelope.original_content), f, ensure_ascii=False)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.replace(base + ".tmp", base + ".eml")
        return "250 Message accepted for delivery"


async def main(folder):
    store = Store(folder)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(store, hostname="localhost"), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1]))
