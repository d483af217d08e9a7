#!/usr/bin/python3
"""A misbehaving SNMPv1/v2c agent for the session tests.

Run with Debian's /usr/bin/python3 (pysnmp4's BER codec). It binds one UDP
socket, then keeps its counters in --status-file (rewritten atomically after
every datagram and at exit) as "key=value" lines, the first being "port=N".

Behaviours (--behaviour):
  normal                 answer every request
  other-id               first a reply with another request id, then the right one
  other-id-only          only replies with another request id
  garbage                only an undecodable datagram
  garbage-then-good      an undecodable datagram, then the right reply
  silent                 never answer (count the attempts)
  big-reply              the right reply, padded past 2048 bytes
  toobig                 tooBig for every request of more than --max-bindings bindings
  second-fragment-error  like toobig, and the second request of at most
                         --max-bindings bindings after a tooBig gets
                         --error-status (default 2, noSuchName) with index 1
  set-error              every SET gets --error-status with index 1 (GET and
                         GetNext are answered normally)
  forged-KIND            first a forged reply with the request's id and the value
                         "forged" (or 3000 bytes), then the right reply. KIND:
                         port (from a second port of the same address),
                         community (another community), version (the other
                         version), type (a GetRequest PDU), big-port (3000 bytes,
                         from a second port), big-id (3000 bytes, another id)
  many-ports             the right reply from its own port and from four more
                         ports of the same address
  v3-new-engine          SNMPv3: every message gets an unknownEngineID Report
                         (noAuthNoPriv) naming a new engine ID each time
                         (counter "reports")
  v3-clock               SNMPv3 agent of one user, "authsha" (authNoPriv,
                         HMAC-SHA-96), whose clock the test sets through
                         --control-file ("boots=N", "offset=S": engine time
                         is the seconds since start plus S, "spoof=G": a
                         new G answers the next request with an
                         unauthenticated notInTimeWindow Report naming a
                         later clock). A probe gets an unknownEngineID
                         Report, a message outside the time window an
                         authenticated notInTimeWindow Report, a GET of
                         sysObjectID its value (counters "probes",
                         "time_reports", "spoofed", "wrong_digests",
                         "answers")
  late-first             the first request is answered only when the second
                         arrives, just before the second's own reply
  endless                GetNext under 1.3.6.1.4.1.99999.7.1 never ends: column C
                         answers C.1, then C.2, C.3, ... (INTEGER = the index)

Every SET is recorded in the status file: "last_set" holds its bindings as
"<oid>=<value class>:<value>" joined by ";", "last_set_community" its community.

Values: the objects below, and, unless --strict, any other OID that a GET
names answers INTEGER = its last arc (so split requests are easy to check).
GetNext walks the objects below; SET stores and echoes the values.
"""
import argparse
import hashlib
import hmac
import os
import select
import socket
import sys
import time

from pyasn1.codec.ber import decoder, encoder
from pyasn1.type import univ
from pysnmp.proto import api

FAMILY_OID = "1.3.6.1.4.1.297.1.11.93.1.38.4.1"
ENDLESS_ENTRY = (1, 3, 6, 1, 4, 1, 99999, 7, 1)
TOO_BIG = 1


def oid(text):
    return tuple(int(a) for a in text.split("."))


def ber(tag, body):
    n = len(body)
    if n < 0x80:
        head = bytes([tag, n])
    else:
        size = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([tag, 0x80 | len(size)]) + size
    return head + body


def ber_int(tag, value):
    return ber(tag, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def tlv(data, at):
    """(tag, body, next offset) of the TLV at `at`."""
    tag, start, end = tlv_at(data, at)
    return tag, data[start:end], end


def tlv_at(data, at):
    """(tag, body start, body end) of the TLV at `at`."""
    tag, n = data[at], data[at + 1]
    at += 2
    if n & 0x80:
        count = n & 0x7F
        n = int.from_bytes(data[at:at + count], "big")
        at += count
    return tag, at, at + n


def v3_unknown_engine_report(data, engine_id, count):
    """The Report for an SNMPv3 message, or None when it is not one."""
    tag, message, _ = tlv(data, 0)
    if tag != 0x30:
        return None
    _, version, at = tlv(message, 0)
    if int.from_bytes(version, "big") != 3:
        return None
    _, header, at = tlv(message, at)
    _, msg_id, _ = tlv(header, 0)
    _, _, at = tlv(message, at)  # security parameters
    request_id = 0
    tag, scoped, _ = tlv(message, at)
    if tag == 0x30:  # plain scoped PDU: context engine, context name, PDU
        _, _, inner = tlv(scoped, 0)
        _, _, inner = tlv(scoped, inner)
        _, pdu, _ = tlv(scoped, inner)
        _, rid, _ = tlv(pdu, 0)
        request_id = int.from_bytes(rid, "big", signed=True)
    usm = ber(0x30, ber(0x04, engine_id) + ber_int(0x02, 1) + ber_int(0x02, 0) +
              ber(0x04, b"") + ber(0x04, b"") + ber(0x04, b""))
    binding = ber(0x30, ber(0x06, bytes([0x2B, 6, 6, 3, 15, 1, 1, 4, 0])) + ber_int(0x41, count))
    report = ber(0xA8, ber_int(0x02, request_id) + ber_int(0x02, 0) + ber_int(0x02, 0) + ber(0x30, binding))
    scoped_pdu = ber(0x30, ber(0x04, engine_id) + ber(0x04, b"") + report)
    header = ber(0x30, ber(0x02, msg_id) + ber_int(0x02, 65507) + ber(0x04, b"\x00") + ber_int(0x02, 3))
    return ber(0x30, ber_int(0x02, 3) + header + ber(0x04, usm) + scoped_pdu)


V3_ENGINE = b"\x80\x00\x1f\x88\x04zil-clock"
V3_USER = b"authsha"
V3_PASS = b"authsha-auth-pass"
USM_STATS = (1, 3, 6, 1, 6, 3, 15, 1, 1)  # .2 notInTimeWindows, .4 unknownEngineIDs, .5 wrongDigests
USM_TIME_WINDOW = 150


def sha_key(password, engine_id):
    """RFC 3414 A.2.2: the pass phrase's SHA key, localised for the engine."""
    block = (password * (1048576 // len(password) + 1))[:1048576]
    ku = hashlib.sha1(block).digest()
    return hashlib.sha1(ku + engine_id + ku).digest()


def oid_body(text):
    arcs = oid(text) if isinstance(text, str) else tuple(text)
    out = bytes([40 * arcs[0] + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.insert(0, 0x80 | (arc & 0x7F))
            arc >>= 7
        out += bytes(chunk)
    return out


def v3_fields(data):
    """The fields of a plaintext SNMPv3 message, or None."""
    _, start, _ = tlv_at(data, 0)
    _, vs, ve = tlv_at(data, start)
    if int.from_bytes(data[vs:ve], "big") != 3:
        return None
    _, gs, ge = tlv_at(data, ve)
    _, ms, me = tlv_at(data, gs)
    _, xs, xe = tlv_at(data, me)
    _, fs, _ = tlv_at(data, xe)
    _, ps, pe = tlv_at(data, ge)
    _, us, _ = tlv_at(data, ps)
    _, es, ee = tlv_at(data, us)
    _, bs, be = tlv_at(data, ee)
    _, ts, te = tlv_at(data, be)
    _, ns, ne = tlv_at(data, te)
    _, auth_start, auth_end = tlv_at(data, ne)
    tag, cs, _ = tlv_at(data, pe)
    if tag != 0x30:
        return None  # encrypted
    _, _, cee = tlv_at(data, cs)
    _, _, cne = tlv_at(data, cee)
    pdu_tag, pds, _ = tlv_at(data, cne)
    _, ris, rie = tlv_at(data, pds)
    _, _, ese = tlv_at(data, rie)
    _, _, eie = tlv_at(data, ese)
    _, ls, le = tlv_at(data, eie)
    names, at = [], ls
    while at < le:
        _, bs2, be2 = tlv_at(data, at)
        _, os_, oe = tlv_at(data, bs2)
        names.append(bytes(data[os_:oe]))
        at = be2
    return dict(msg_id=int.from_bytes(data[ms:me], "big"), flags=data[fs],
                engine=bytes(data[es:ee]), boots=int.from_bytes(data[bs:be], "big"),
                time=int.from_bytes(data[ts:te], "big"), user=bytes(data[ns:ne]),
                auth=(auth_start, auth_end), pdu=pdu_tag,
                request_id=int.from_bytes(data[ris:rie], "big", signed=True), names=names)


def v3_message(msg_id, flags, boots, engine_time, user, key, pdu_tag, request_id, bindings):
    """An SNMPv3 message from V3_ENGINE, authenticated with `key` when given."""
    scoped = ber(0x30, ber(0x04, V3_ENGINE) + ber(0x04, b"") +
                 ber(pdu_tag, ber_int(0x02, request_id) + ber_int(0x02, 0) + ber_int(0x02, 0) +
                     ber(0x30, b"".join(bindings))))
    placeholder = ber(0x04, b"\0" * 12) if key else ber(0x04, b"")
    usm = ber(0x30, ber(0x04, V3_ENGINE) + ber_int(0x02, boots) + ber_int(0x02, engine_time) +
              ber(0x04, user) + placeholder + ber(0x04, b""))
    header = ber(0x30, ber_int(0x02, msg_id) + ber_int(0x02, 65507) + ber(0x04, bytes([flags])) +
                 ber_int(0x02, 3))
    head = ber_int(0x02, 3) + header + ber(0x04, usm)
    whole = ber(0x30, head + scoped)
    if key:
        at = whole.index(placeholder, len(whole) - len(scoped) - len(usm) - 2)
        mac = hmac.new(key, whole, hashlib.sha1).digest()[:12]
        whole = whole[:at + 2] + mac + whole[at + 14:]
    return whole


def usm_report(stat, count):
    return ber(0x30, ber(0x06, oid_body(USM_STATS + (stat, 0))) + ber_int(0x41, count))


def initial_mib(v2c, system_only):
    mod = api.protoModules[v2c]
    mib = {
        oid("1.3.6.1.2.1.1.1.0"): mod.OctetString("scripted agent"),
        oid("1.3.6.1.2.1.1.2.0"): mod.ObjectIdentifier(FAMILY_OID),
        oid("1.3.6.1.2.1.1.3.0"): mod.TimeTicks(4242),
        oid("1.3.6.1.2.1.1.5.0"): mod.OctetString("scripted"),
    }
    if not system_only:
        for i in range(1, 21):
            mib[oid("1.3.6.1.4.1.99999.1.%d" % i)] = mod.Integer(i)
    return mib


class Agent:
    def __init__(self, args):
        self.args = args
        family = socket.AF_INET6 if ":" in args.address else socket.AF_INET
        self.sock = socket.socket(family, socket.SOCK_DGRAM)
        self.sock.bind((args.address, args.port))
        self.port = self.sock.getsockname()[1]
        self.second = socket.socket(family, socket.SOCK_DGRAM)
        self.second.bind((args.address, 0))
        self.extra = []
        if args.behaviour == "many-ports":
            for _ in range(4):
                extra = socket.socket(family, socket.SOCK_DGRAM)
                extra.bind((args.address, 0))
                self.extra.append(extra)
        self.mibs = {0: initial_mib(0, args.system_only), 1: initial_mib(1, args.system_only)}
        self.counters = dict(received=0, decoded=0, undecodable=0, replies=0, toobig=0,
                             fragment_errors=0, last_request_id=-1, max_bindings_seen=0)
        self.sizes = []              # binding count of every decoded request
        self.fragments_since_split = None
        self.held = None             # late-first: the first reply, not sent yet
        self.started = time.monotonic()
        self.v3_key = None           # v3-clock: the user's key, made on first use
        self.spoofed = 0             # v3-clock: the last spoof generation served
        if args.behaviour == "v3-clock":
            self.counters.update(probes=0, time_reports=0, spoofed=0, wrong_digests=0, answers=0)
        self.write_status()

    # ---- status file -------------------------------------------------------
    def write_status(self):
        lines = ["port=%d" % self.port, "behaviour=%s" % self.args.behaviour]
        lines += ["%s=%s" % kv for kv in self.counters.items()]
        lines.append("sizes=%s" % ",".join(str(s) for s in self.sizes[-200:]))
        tmp = self.args.status_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(tmp, self.args.status_file)

    # ---- replies -----------------------------------------------------------
    def send(self, data, peer, sock=None):
        if self.args.delay_ms:
            time.sleep(self.args.delay_ms / 1000.0)
        # Counted before it leaves, so a test that got the reply sees the count.
        self.counters["replies"] += 1
        self.write_status()
        (sock or self.sock).sendto(data, peer)

    def send_forged(self, kind, ver, mod, req_msg, req_pdu, var_binds, req_id, peer):
        big = kind.startswith("big-")
        value = b"B" * 3000 if big else b"forged"
        community = mod.apiMessage.getCommunity(req_msg)
        if kind == "version":
            mod = api.protoModules[1 - ver]
        if kind == "type":
            pdu = mod.GetRequestPDU()
        else:
            pdu = mod.GetResponsePDU()
        mod.apiPDU.setDefaults(pdu)
        mod.apiPDU.setRequestID(pdu, req_id + 1000 if kind == "big-id" else req_id)
        mod.apiPDU.setVarBinds(pdu, [(name, mod.OctetString(value)) for name, _ in var_binds])
        msg = mod.Message()
        mod.apiMessage.setDefaults(msg)
        mod.apiMessage.setCommunity(msg, "forged-community" if kind == "community" else community)
        mod.apiMessage.setPDU(msg, pdu)
        sock = self.second if kind in ("port", "big-port") else self.sock
        self.send(encoder.encode(msg), peer, sock)

    def answer(self, ver, mod, req_pdu, var_binds):
        """Fills a response PDU with the normal answer."""
        rsp_pdu = mod.apiPDU.getResponse(req_pdu)
        mib = self.mibs[ver]
        out = []
        error_status, error_index = 0, 0
        keys = sorted(mib)
        for i, (name, value) in enumerate(var_binds, 1):
            key = tuple(name)
            if req_pdu.isSameTypeWith(mod.GetNextRequestPDU()):
                nxt = next((k for k in keys if k > key), None)
                if nxt is None:
                    if ver == 0:
                        error_status, error_index = error_status or 2, error_index or i
                        out.append((name, value))
                    else:
                        out.append((name, api.v2c.EndOfMibView()))
                else:
                    out.append((univ.ObjectIdentifier(nxt), mib[nxt]))
            elif req_pdu.isSameTypeWith(mod.SetRequestPDU()):
                mib[key] = value
                out.append((name, value))
            elif key in mib:
                out.append((name, mib[key]))
            elif not self.args.strict:
                out.append((name, mod.Integer(key[-1] if key else 0)))
            elif ver == 0:
                error_status, error_index = error_status or 2, error_index or i
                out.append((name, value))
            else:
                out.append((name, api.v2c.NoSuchObject()))
        mod.apiPDU.setVarBinds(rsp_pdu, out)
        if error_status:
            mod.apiPDU.setErrorStatus(rsp_pdu, error_status)
            mod.apiPDU.setErrorIndex(rsp_pdu, error_index)
        return rsp_pdu

    def error_reply(self, mod, ver, req_pdu, var_binds, status, index):
        rsp_pdu = mod.apiPDU.getResponse(req_pdu)
        # RFC 3416 sends tooBig without bindings; SNMPv1 echoes the request's.
        echo = [] if (status == TOO_BIG and ver == 1) else list(var_binds)
        mod.apiPDU.setVarBinds(rsp_pdu, echo)
        mod.apiPDU.setErrorStatus(rsp_pdu, status)
        mod.apiPDU.setErrorIndex(rsp_pdu, index)
        return rsp_pdu

    def encode(self, mod, req_msg, rsp_pdu):
        rsp_msg = mod.apiMessage.getResponse(req_msg)
        mod.apiMessage.setPDU(rsp_msg, rsp_pdu)
        return encoder.encode(rsp_msg)

    # ---- one datagram ------------------------------------------------------
    def handle(self, data, peer):
        a = self.args
        self.counters["received"] += 1
        self.write_status()
        if a.behaviour == "v3-clock":
            try:
                self.v3_clock(data, peer)
            except (IndexError, ValueError):
                self.counters["undecodable"] += 1
            return
        if a.behaviour == "v3-new-engine":
            reports = self.counters.get("reports", 0) + 1
            engine_id = b"\x80\x00\x1f\x88\x04zil-" + reports.to_bytes(4, "big")
            try:
                reply = v3_unknown_engine_report(data, engine_id, reports)
            except Exception:
                reply = None
            if reply is None:
                self.counters["undecodable"] += 1
                return
            self.counters["decoded"] += 1
            self.counters["reports"] = reports
            self.send(reply, peer)
            return
        try:
            ver = int(api.decodeMessageVersion(data))
            mod = api.protoModules[ver]
            req_msg, _ = decoder.decode(data, asn1Spec=mod.Message())
            req_pdu = mod.apiMessage.getPDU(req_msg)
            var_binds = mod.apiPDU.getVarBinds(req_pdu)
            req_id = int(mod.apiPDU.getRequestID(req_pdu))
        except Exception:
            self.counters["undecodable"] += 1
            return
        self.counters["decoded"] += 1
        self.counters["last_request_id"] = req_id
        n = len(var_binds)
        self.sizes.append(n)
        self.counters["max_bindings_seen"] = max(self.counters["max_bindings_seen"], n)
        self.write_status()

        is_set = req_pdu.isSameTypeWith(mod.SetRequestPDU())
        if is_set:
            self.counters["last_set"] = ";".join(
                "%s=%s:%s" % (name.prettyPrint(), value.__class__.__name__, value.prettyPrint())
                for name, value in var_binds)
            self.counters["last_set_community"] = \
                mod.apiMessage.getCommunity(req_msg).asOctets().decode("latin-1")
            self.write_status()

        b = a.behaviour
        if b == "set-error" and is_set:
            self.send(self.encode(mod, req_msg,
                                  self.error_reply(mod, ver, req_pdu, var_binds, a.error_status, 1)), peer)
            return
        if b == "silent":
            return
        if b in ("garbage", "garbage-then-good"):
            # A SEQUENCE that claims far more content than the datagram holds.
            self.send(b"\x30\x82\x7f\xff\x02\x01\x00\x04\x06pub", peer)
            if b == "garbage":
                return
        if b in ("toobig", "second-fragment-error") and n > a.max_bindings:
            self.counters["toobig"] += 1
            self.fragments_since_split = 0
            self.send(self.encode(mod, req_msg,
                                  self.error_reply(mod, ver, req_pdu, var_binds, TOO_BIG, 0)), peer)
            return
        if b == "second-fragment-error" and self.fragments_since_split is not None:
            self.fragments_since_split += 1
            if self.fragments_since_split == 2:
                self.counters["fragment_errors"] += 1
                rsp = self.error_reply(mod, ver, req_pdu, var_binds, a.error_status, 1)
                self.send(self.encode(mod, req_msg, rsp), peer)
                return

        if b == "late-first":
            if self.counters["decoded"] == 1:
                self.held = (self.encode(mod, req_msg, self.answer(ver, mod, req_pdu, var_binds)), peer)
                return
            if self.held is not None:
                late, self.held = self.held, None
                self.send(late[0], late[1])

        if b.startswith("forged-"):
            self.send_forged(b[len("forged-"):], ver, mod, req_msg, req_pdu, var_binds, req_id, peer)

        if b == "endless" and req_pdu.isSameTypeWith(mod.GetNextRequestPDU()):
            rsp_pdu = mod.apiPDU.getResponse(req_pdu)
            out = []
            for name, _ in var_binds:
                key = tuple(name)
                if key[:len(ENDLESS_ENTRY)] == ENDLESS_ENTRY and len(key) > len(ENDLESS_ENTRY):
                    column = key[:len(ENDLESS_ENTRY) + 1]
                    index = key[len(column)] + 1 if len(key) > len(column) else 1
                    out.append((univ.ObjectIdentifier(column + (index,)), mod.Integer(index)))
                else:
                    out.append((name, mod.Integer(0)))
            mod.apiPDU.setVarBinds(rsp_pdu, out)
            self.send(self.encode(mod, req_msg, rsp_pdu), peer)
            return

        rsp_pdu = self.answer(ver, mod, req_pdu, var_binds)
        if b == "big-reply":
            out = list(mod.apiPDU.getVarBinds(rsp_pdu))
            if out:
                out[0] = (out[0][0], mod.OctetString(b"B" * 3000))
                mod.apiPDU.setVarBinds(rsp_pdu, out)
        if b in ("other-id", "other-id-only"):
            other = mod.apiPDU.getResponse(req_pdu)
            mod.apiPDU.setRequestID(other, (req_id + 1000) % 2147483647)
            mod.apiPDU.setVarBinds(other, mod.apiPDU.getVarBinds(rsp_pdu))
            self.send(self.encode(mod, req_msg, other), peer)
            if b == "other-id-only":
                return
        self.send(self.encode(mod, req_msg, rsp_pdu), peer)
        for extra in self.extra:
            self.send(self.encode(mod, req_msg, rsp_pdu), peer, extra)

    # ---- v3-clock ------------------------------------------------------------
    def control(self):
        values = dict(boots=1, offset=0, spoof=0)
        try:
            with open(self.args.control_file) as f:
                for line in f:
                    key, _, value = line.strip().partition("=")
                    if key in values:
                        values[key] = int(value)
        except (OSError, TypeError, ValueError):
            pass
        return values

    def v3_clock(self, data, peer):
        f = v3_fields(data)
        if f is None:
            self.counters["undecodable"] += 1
            return
        self.counters["decoded"] += 1
        c = self.control()
        boots = c["boots"]
        now = int(time.monotonic() - self.started) + c["offset"]
        if f["engine"] != V3_ENGINE:
            self.counters["probes"] += 1
            self.send(v3_message(f["msg_id"], 0, boots, now, f["user"], None, 0xA8, f["request_id"],
                                 [usm_report(4, self.counters["probes"])]), peer)
            return
        if self.v3_key is None:
            self.v3_key = sha_key(V3_PASS, V3_ENGINE)
        start, end = f["auth"]
        zeroed = bytes(data[:start]) + b"\0" * (end - start) + bytes(data[end:])
        if f["user"] != V3_USER or not (f["flags"] & 1) or \
                hmac.new(self.v3_key, zeroed, hashlib.sha1).digest()[:12] != bytes(data[start:end]):
            self.counters["wrong_digests"] += 1
            self.send(v3_message(f["msg_id"], 0, boots, now, f["user"], None, 0xA8, f["request_id"],
                                 [usm_report(5, self.counters["wrong_digests"])]), peer)
            return
        if c["spoof"] != self.spoofed:
            # Anyone can send this: it names a later clock without a digest.
            self.spoofed = c["spoof"]
            self.counters["spoofed"] += 1
            self.send(v3_message(f["msg_id"], 0, boots + 5, now + 1000, V3_USER, None, 0xA8, f["request_id"],
                                 [usm_report(2, self.counters["spoofed"])]), peer)
            return
        if f["boots"] != boots or abs(f["time"] - now) > USM_TIME_WINDOW:
            self.counters["time_reports"] += 1
            self.send(v3_message(f["msg_id"], 1, boots, now, V3_USER, self.v3_key, 0xA8, f["request_id"],
                                 [usm_report(2, self.counters["time_reports"])]), peer)
            return
        bindings = []
        for name in f["names"]:
            if name == oid_body("1.3.6.1.2.1.1.2.0"):
                bindings.append(ber(0x30, ber(0x06, name) + ber(0x06, oid_body(FAMILY_OID))))
            else:
                bindings.append(ber(0x30, ber(0x06, name) + ber(0x80, b"")))
        self.counters["answers"] += 1
        self.send(v3_message(f["msg_id"], 1, boots, now, V3_USER, self.v3_key, 0xA2, f["request_id"], bindings),
                  peer)

    def run(self):
        deadline = time.monotonic() + self.args.max_runtime
        parent = self.args.parent
        while time.monotonic() < deadline:
            if parent and os.getppid() != parent:
                break  # the test binary is gone
            ready, _, _ = select.select([self.sock], [], [], 0.2)
            if not ready:
                continue
            data, peer = self.sock.recvfrom(65535)
            self.handle(data, peer)
            self.write_status()
        self.write_status()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--behaviour", default="normal",
                   choices=["normal", "other-id", "other-id-only", "garbage",
                            "garbage-then-good", "silent", "big-reply", "toobig",
                            "second-fragment-error", "set-error", "endless", "late-first",
                            "forged-port", "forged-community", "forged-version",
                            "forged-type", "forged-big-port", "forged-big-id", "many-ports",
                            "v3-new-engine", "v3-clock"])
    p.add_argument("--max-bindings", type=int, default=4)
    p.add_argument("--error-status", type=int, default=2)
    p.add_argument("--delay-ms", type=int, default=0)
    p.add_argument("--strict", action="store_true")
    p.add_argument("--system-only", action="store_true",
                   help="start with the system group only: the last object SET ends the view")
    p.add_argument("--address", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--status-file", required=True)
    p.add_argument("--control-file", help="v3-clock: the clock the test sets")
    p.add_argument("--parent", type=int, default=0, help="exit when this parent is gone")
    p.add_argument("--max-runtime", type=float, default=900.0)
    args = p.parse_args()
    agent = Agent(args)
    import signal
    signal.signal(signal.SIGTERM, lambda *_: (agent.write_status(), sys.exit(0)))
    agent.run()


if __name__ == "__main__":
    main()
