#!/usr/bin/python3
"""Peer of the lsocket tests, written from the packet layout alone (standard library only).

Usage: lsocket_peer.py tcp | udp | unix PATH   (PATH "@name": the abstract name "name")
Prints "port N" (or "path P") once it listens, then answers one line per command read
from stdin:

  accept                 take the pending connection            -> accepted
  connect PORT           connect to 127.0.0.1:PORT instead       -> connected
  send HEX               send the bytes at once                  -> ok
  sendslow HEX K         send K bytes at a time, 20 ms apart     -> ok
  frames JSON [split K]  build incoming packets and send them    -> ok
                         JSON: [[command, letters, [values...]], ...]; all frames go in
                         one send, or K bytes at a time with "split K"
  read N                 read exactly N bytes                    -> data HEX
  packets N [brief]      read N outgoing packets                 -> packet CMD HEX (N lines)
                         ("brief": packet CMD len=PAYLOAD_BYTES)
  drain                  read until the client closes            -> drained BYTES
  close                  close the connection                    -> closed
  recvfrom               (udp) one datagram                      -> datagram HEX PORT
  sendto PORT HEX        (udp) send a datagram to 127.0.0.1:PORT -> ok
  quit
Failures answer "error TEXT".
"""
import json
import os
import random
import socket
import struct
import sys
import time

TIMEOUT = 5.0
LETTERS = {"c": ">b", "C": ">B", "h": ">h", "H": ">H", "i": ">i", "I": ">I",
           "l": ">q", "L": ">Q", "f": ">f"}


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def read_exactly(conn, n):
    data = b""
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            raise EOFError("peer closed after %d of %d bytes" % (len(data), n))
        data += piece
    return data


def item_bytes(letter, value):
    if letter in LETTERS:
        return struct.pack(LETTERS[letter], value)
    raw = value.encode("latin-1")  # texts travel as latin-1 so any byte fits in JSON
    return struct.pack(">H", len(raw)) + raw


def incoming_frame(command, letters, values):
    """One packet as the server writes it: a byte nobody reads, u24 length, u16 command."""
    payload = b"".join(item_bytes(l, v) for l, v in zip(letters, values))
    length = 6 + len(payload)
    return bytes([random.randrange(256)]) + length.to_bytes(3, "big") + struct.pack(">H", command) + payload


def main():
    kind = sys.argv[1]
    conn = None
    if kind == "udp":
        listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        listener.bind(("127.0.0.1", 0))
        listener.settimeout(TIMEOUT)
        reply("port %d" % listener.getsockname()[1])
    elif kind == "unix":
        path = sys.argv[2]
        if path.startswith("@"):
            path = "\0" + path[1:]
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(5)
        listener.settimeout(TIMEOUT)
        reply("path %s" % path.replace("\0", "@"))
    else:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(5)
        listener.settimeout(TIMEOUT)
        reply("port %d" % listener.getsockname()[1])

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        op = words[0]
        try:
            if op == "quit":
                break
            elif op == "accept":
                conn, _ = listener.accept()
                conn.settimeout(TIMEOUT)
                reply("accepted")
            elif op == "connect":
                conn = socket.create_connection(("127.0.0.1", int(words[1])), TIMEOUT)
                conn.settimeout(TIMEOUT)
                reply("connected")
            elif op == "send":
                conn.sendall(bytes.fromhex(words[1]))
                reply("ok")
            elif op == "sendslow":
                data, k = bytes.fromhex(words[1]), int(words[2])
                for at in range(0, len(data), k):
                    conn.sendall(data[at:at + k])
                    time.sleep(0.02)
                reply("ok")
            elif op == "frames":
                rest = line[len("frames"):].strip()
                split = 0
                if " split " in rest:
                    rest, k = rest.rsplit(" split ", 1)
                    split = int(k)
                data = b"".join(incoming_frame(c, l, v) for c, l, v in json.loads(rest))
                if split:
                    for at in range(0, len(data), split):
                        conn.sendall(data[at:at + split])
                        time.sleep(0.01)
                else:
                    conn.sendall(data)
                reply("ok")
            elif op == "read":
                reply("data " + read_exactly(conn, int(words[1])).hex().upper())
            elif op == "packets":
                # The client's framing: u16 total length (header included), u16 command.
                brief = len(words) > 2 and words[2] == "brief"
                for _ in range(int(words[1])):
                    length, command = struct.unpack(">HH", read_exactly(conn, 4))
                    if length < 4:
                        raise ValueError("length %d below the header" % length)
                    payload = read_exactly(conn, length - 4)
                    if brief:
                        reply("packet %d len=%d" % (command, len(payload)))
                    else:
                        reply("packet %d %s" % (command, payload.hex().upper() or "-"))
            elif op == "drain":
                total = 0
                while True:
                    piece = conn.recv(65536)
                    if not piece:
                        break
                    total += len(piece)
                reply("drained %d" % total)
            elif op == "close":
                conn.close()
                conn = None
                reply("closed")
            elif op == "recvfrom":
                data, sender = listener.recvfrom(65536)
                reply("datagram %s %d" % (data.hex().upper() or "-", sender[1]))
            elif op == "sendto":
                listener.sendto(bytes.fromhex(words[2]), ("127.0.0.1", int(words[1])))
                reply("ok")
            else:
                reply("error unknown command " + op)
        except Exception as e:  # the test reads the failure instead of hanging
            reply("error %s: %s" % (type(e).__name__, e))
    if kind == "unix" and not sys.argv[2].startswith("@"):
        try:
            os.unlink(sys.argv[2])
        except OSError:
            pass


if __name__ == "__main__":
    main()
