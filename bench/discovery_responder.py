#!/usr/bin/python3
"""Answers SNMP GETs of sysObjectID.0 on port 161 in many network namespaces
at once, for the discovery benchmark: one UDP socket per namespace (made after
setns() into it), so every namespace answers from its own address, as many
separate agents would. The reply carries the supported printer family's OID.

    discovery_responder.py ready-file ns-name...

Writes "ready" into ready-file once every socket is bound; runs until killed.
Needs root (setns). SNMPv1/v2c only; the BER is parsed and built here.
"""
import ctypes
import os
import select
import socket
import sys

CLONE_NEWNET = 0x40000000
FAMILY_OID = "1.3.6.1.4.1.297.1.11.93.1.38.4.1"
SYS_OBJECT_ID = "1.3.6.1.2.1.1.2.0"


def tlv(tag, body):
    n = len(body)
    if n < 0x80:
        head = bytes([n])
    else:
        raw = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([0x80 | len(raw)]) + raw
    return bytes([tag]) + head + body


def integer(v):
    return tlv(0x02, v.to_bytes(max(1, (v.bit_length() + 8) // 8), "big", signed=True))


def oid(text):
    arcs = [int(a) for a in text.split(".")]
    out = bytearray([arcs[0] * 40 + arcs[1]])
    for a in arcs[2:]:
        chunk = [a & 0x7F]
        a >>= 7
        while a:
            chunk.append(0x80 | (a & 0x7F))
            a >>= 7
        out += bytes(reversed(chunk))
    return tlv(0x06, bytes(out))


def read_tlv(data, at):
    tag = data[at]
    n = data[at + 1]
    at += 2
    if n & 0x80:
        k = n & 0x7F
        n = int.from_bytes(data[at:at + k], "big")
        at += k
    return tag, data[at:at + n], at + n


def reply(request):
    _, message, _ = read_tlv(request, 0)
    _, version, at = read_tlv(message, 0)
    _, community, at = read_tlv(message, at)
    pdu_tag, pdu, _ = read_tlv(message, at)
    if pdu_tag != 0xA0:
        return None
    _, request_id, _ = read_tlv(pdu, 0)
    binding = tlv(0x30, oid(SYS_OBJECT_ID) + oid(FAMILY_OID))
    body = tlv(0x02, request_id) + integer(0) + integer(0) + tlv(0x30, binding)
    return tlv(0x30, tlv(0x02, version) + tlv(0x04, community) + tlv(0xA2, body))


def main():
    ready_file, names = sys.argv[1], sys.argv[2:]
    libc = ctypes.CDLL(None, use_errno=True)
    home = os.open("/proc/self/ns/net", os.O_RDONLY)
    sockets = []
    for name in names:
        fd = os.open("/run/netns/" + name, os.O_RDONLY)
        if libc.setns(fd, CLONE_NEWNET) != 0:
            sys.exit("setns %s: %s" % (name, os.strerror(ctypes.get_errno())))
        os.close(fd)
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        s.bind(("0.0.0.0", 161))
        sockets.append(s)
    libc.setns(home, CLONE_NEWNET)
    with open(ready_file, "w") as f:
        f.write("ready\n")
    poller = select.epoll()
    by_fd = {}
    for s in sockets:
        poller.register(s.fileno(), select.EPOLLIN)
        by_fd[s.fileno()] = s
    while True:
        for fd, _ in poller.poll():
            s = by_fd[fd]
            data, peer = s.recvfrom(4096)
            try:
                answer = reply(data)
            except (IndexError, ValueError):
                answer = None
            if answer is not None:
                s.sendto(answer, peer)


if __name__ == "__main__":
    main()
