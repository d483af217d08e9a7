#!/usr/bin/python3
"""Simulated printers for the poll benchmark: answers SNMPv1/v2c GET, GETNEXT
and GETBULK from a .snmprec file on UDP port 161 of many addresses, each
answer sent a fixed delay after its request came in, as a printer on a LAN
answers. One socket per address, so every answer leaves from the address the
request went to.

    poll_responder.py DATA.snmprec DELAY_MS READY_FILE ADDRESS...

Writes "ready" into READY_FILE once every socket is bound; runs until killed
and then prints how many requests it answered. Run it in a network namespace
of its own (the addresses are loopback ones there). The BER is parsed and
built here; any community reads the data.
"""
import bisect
import heapq
import select
import signal
import socket
import sys
import time

from discovery_responder import oid, read_tlv, tlv  # the BER both responders need


def integer_body(v):
    return v.to_bytes(max(1, (v.bit_length() + 8) // 8), "big", signed=True)


def read_oid(body):
    arcs = [body[0] // 40, body[0] % 40]
    value = 0
    for b in body[1:]:
        value = value << 7 | (b & 0x7F)
        if not b & 0x80:
            arcs.append(value)
            value = 0
    return tuple(arcs)


def encoded_value(kind, text):
    """The BER of one .snmprec value."""
    kind = kind.split(":")[0]
    if text.startswith("value="):
        text = text[len("value="):]
    if kind == "2":
        return tlv(0x02, integer_body(int(text)))
    if kind == "4":
        return tlv(0x04, text.encode())
    if kind == "4x":
        return tlv(0x04, bytes.fromhex(text))
    if kind == "6":
        return oid(text)
    unsigned = {"64": 0x40, "65": 0x41, "66": 0x42, "67": 0x43, "70": 0x46}
    if kind in unsigned:
        if kind == "64":
            return tlv(0x40, bytes(int(p) for p in text.split(".")))
        return tlv(unsigned[kind], integer_body(int(text)))
    if kind == "5":
        return tlv(0x05, b"")
    raise ValueError("unknown type " + kind)


def load(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, kind, text = line.split("|", 2)
            rows.append((tuple(int(a) for a in name.split(".")), encoded_value(kind, text)))
    rows.sort()
    return [r[0] for r in rows], [r[1] for r in rows]


class Data:
    def __init__(self, path):
        self.oids, self.values = load(path)
        self.by_oid = dict(zip(self.oids, self.values))

    def next_after(self, name):
        i = bisect.bisect_right(self.oids, name)
        return (self.oids[i], self.values[i]) if i < len(self.oids) else (None, None)


def binding(name, value):
    return tlv(0x30, oid(".".join(map(str, name))) + value)


def reply(data, request):
    _, message, _ = read_tlv(request, 0)
    _, version, at = read_tlv(message, 0)
    _, community, at = read_tlv(message, at)
    pdu_tag, pdu, _ = read_tlv(message, at)
    _, request_id, at = read_tlv(pdu, 0)
    _, first, at = read_tlv(pdu, at)
    _, second, at = read_tlv(pdu, at)
    _, list_body, _ = read_tlv(pdu, at)
    names = []
    at = 0
    while at < len(list_body):
        _, vb, at = read_tlv(list_body, at)
        _, name, _ = read_tlv(vb, 0)
        names.append(read_oid(name))
    v1 = int.from_bytes(version, "big") == 0
    out = []
    error, index = 0, 0
    if pdu_tag == 0xA5 and not v1:  # GETBULK
        non_repeaters = int.from_bytes(first, "big")
        repetitions = int.from_bytes(second, "big")
        for name in names[:non_repeaters]:
            n, v = data.next_after(name)
            out.append(binding(n, v) if n else binding(name, tlv(0x82, b"")))
        rest = names[non_repeaters:]
        for _ in range(repetitions):
            for k, name in enumerate(rest):
                n, v = data.next_after(name)
                out.append(binding(n, v) if n else binding(name, tlv(0x82, b"")))
                rest[k] = n or name
    else:
        for i, name in enumerate(names):
            if pdu_tag == 0xA1:
                n, v = data.next_after(name)
            elif pdu_tag == 0xA0:
                n, v = (name, data.by_oid.get(name))
            else:
                n, v = None, None
            if n is None or v is None:
                if v1:
                    error, index = (2 if pdu_tag != 0xA3 else 4), i + 1
                    out = [binding(m, tlv(0x05, b"")) for m in names]
                    break
                n, v = name, tlv(0x82 if pdu_tag == 0xA1 else 0x80, b"")
            out.append(binding(n, v))
    body = tlv(0x02, request_id) + tlv(0x02, integer_body(error)) + tlv(0x02, integer_body(index))
    body += tlv(0x30, b"".join(out))
    return tlv(0x30, tlv(0x02, version) + tlv(0x04, community) + tlv(0xA2, body))


def main():
    path, delay_ms, ready_file, addresses = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4:]
    data = Data(path)
    delay = delay_ms / 1000.0
    by_fd = {}
    poller = select.epoll()
    for address in addresses:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setblocking(False)
        s.bind((address, 161))
        by_fd[s.fileno()] = s
        poller.register(s.fileno(), select.EPOLLIN)
    answered = [0]

    def stop(*_):
        print("answered %d" % answered[0], flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    with open(ready_file, "w") as f:
        f.write("ready\n")
    due = []  # (time, order, socket, peer, answer)
    order = 0
    while True:
        timeout = max(0.0, due[0][0] - time.monotonic()) if due else -1
        for fd, _ in poller.poll(timeout):
            s = by_fd[fd]
            while True:
                try:
                    request, peer = s.recvfrom(65535)
                except BlockingIOError:
                    break
                try:
                    answer = reply(data, request)
                except (IndexError, ValueError):
                    continue
                order += 1
                heapq.heappush(due, (time.monotonic() + delay, order, s, peer, answer))
        now = time.monotonic()
        while due and due[0][0] <= now:
            _, _, s, peer, answer = heapq.heappop(due)
            try:
                s.sendto(answer, peer)
                answered[0] += 1
            except OSError:
                pass


if __name__ == "__main__":
    main()
