#!/usr/bin/python3
"""Writes the simulated printers served by snmpsim in the tests.

    scripts/gen-printer-snmprec.py [output-dir]      (default tests/fixtures)

Files (the snmpsim community is the file name):
  printer.snmprec       the supported model with every table the library reads
  printer-sub.snmprec   same data, sysObjectID one arc below the family OID
  other-model.snmprec   same data, sysObjectID of another model (arc 10)
  printer-empty.snmprec system group only: every table is empty

snmpsim wants the records in OID order, so they are generated and sorted here
rather than edited by hand.
"""
import os
import sys

FAMILY_OID = "1.3.6.1.4.1.297.1.11.93.1.38.4.1"

INTEGER, OCTETS, HEX, OID, COUNTER32, GAUGE32, TIMETICKS = "2", "4", "4x", "6", "65", "66", "67"


def hexs(data):
    return data.hex()


def date_and_time(year, month, day, hour, minute, second, tz=None):
    b = bytes([year >> 8, year & 0xFF, month, day, hour, minute, second, 0])
    if tz:
        b += bytes(tz)
    return b


def octet_index(data):
    """Arcs of an IMPLIED OCTET STRING index: one arc per byte."""
    return ".".join(str(c) for c in data)


def system_group(sys_object_id):
    s = "1.3.6.1.2.1.1"
    return [
        (s + ".1.0", OCTETS, "Lumaset X5120 simulated printer"),
        (s + ".2.0", OID, sys_object_id),
        (s + ".3.0", TIMETICKS, "123456"),
        (s + ".4.0", OCTETS, "printer lab"),
        (s + ".5.0", OCTETS, "zil-printer"),
        (s + ".6.0", OCTETS, "Room 2.17"),
        (s + ".7.0", INTEGER, "72"),
    ]


def host_resources():
    r = []
    hr = "1.3.6.1.2.1.25"
    # hrMemorySize in KBytes: 1023.99 MB, so the MB option truncates.
    r.append((hr + ".2.2.0", INTEGER, "1048575"))

    storage = [
        # index, type arc, descr (bytes), allocation units, size, used
        (1, 2, b"Physical memory", 1024, 1048575, 524288),
        (2, 4, b"Hard disk", 4096, 30000000, 1200000),
        (3, 9, b"Vendor storage", 512, 2048, 0),           # unknown type arc 9 -> 0
        (4, 1, b"Flash\x00hidden", 1, 65536, 100),          # zero byte inside the text
    ]
    for idx, t, descr, units, size, used in storage:
        base = hr + ".2.3.1"
        r.append((f"{base}.1.{idx}", INTEGER, str(idx)))
        r.append((f"{base}.2.{idx}", OID, f"1.3.6.1.2.1.25.2.1.{t}"))
        r.append((f"{base}.3.{idx}", HEX, hexs(descr)))
        r.append((f"{base}.4.{idx}", INTEGER, str(units)))
        r.append((f"{base}.5.{idx}", INTEGER, str(size)))
        r.append((f"{base}.6.{idx}", INTEGER, str(used)))

    vendor_type = "1.3.6.1.4.1.253.8.52.2."
    hr_type = "1.3.6.1.2.1.25.3.1."
    devices = [
        # index, type OID, descr, status (2 running, 3 warning, 5 down)
        (1, hr_type + "5", "Lumaset X5120", 2),
        (10, hr_type + "3", "Printer Controller v1.2.3 - Processor", 2),
        (11, hr_type + "6", "Hard Disk Drive", 2),
        (102, vendor_type + "102", "Scanner", 2),
        (103, vendor_type + "103", "Copier", 2),
        (105, vendor_type + "105", "Finisher", 2),
        (108, vendor_type + "108", "Fax", 5),
        (110, vendor_type + "152", "Input Tray Module 1", 2),
        (111, hr_type + "7", "Input Tray Module 3", 3),     # type arc 7 -> 0
    ]
    base = hr + ".3.2.1"
    for idx, t, descr, status in devices:
        r.append((f"{base}.1.{idx}", INTEGER, str(idx)))
        r.append((f"{base}.2.{idx}", OID, t))
        r.append((f"{base}.3.{idx}", OCTETS, descr))
        r.append((f"{base}.4.{idx}", OID, "0.0"))
        r.append((f"{base}.5.{idx}", INTEGER, str(status)))
        r.append((f"{base}.6.{idx}", COUNTER32, "0"))

    # hrPrinterTable: idle, error state bytes 00 80.
    r.append((hr + ".3.5.1.1.1", INTEGER, "3"))
    r.append((hr + ".3.5.1.2.1", HEX, "0080"))
    return r


def printer_mib():
    r = []
    p = "1.3.6.1.2.1.43"
    # prtGeneralCurrentLocalization -> localization row 2, whose charset wins.
    r.append((p + ".5.1.1.2.1", INTEGER, "2"))
    for loc, lang, country, charset in [(1, "en", "US", 3), (2, "de", "DE", 106)]:
        r.append((f"{p}.7.1.1.2.1.{loc}", OCTETS, lang))
        r.append((f"{p}.7.1.1.3.1.{loc}", OCTETS, country))
        r.append((f"{p}.7.1.1.4.1.{loc}", INTEGER, str(charset)))

    trays = [
        # A4 in micrometres fed along the long edge, 250 sheets, 125 loaded
        dict(idx=1, type=4, unit=4, feed=297000, xfeed=210000, cunit=8, cmax=250, level=125,
             status=0, media=b"A4", name=b"Tray 1", descr=b"Tray 1 (A4)",
             mtype=b"stationery", color=b"white"),
        # Letter in micrometres fed along the short edge, 500 sheets, 1 loaded
        dict(idx=2, type=4, unit=4, feed=215900, xfeed=279400, cunit=8, cmax=500, level=1,
             status=0, media=b"Letter", name=b"Tray 2", descr=b"Tray 2 (Letter)",
             mtype=b"stationery", color=b"white"),
        # Bypass tray in ten-thousandths of inches, level unknown (-3)
        dict(idx=3, type=5, unit=3, feed=110000, xfeed=85000, cunit=8, cmax=100, level=-3,
             status=0, media=b"Letter", name=b"Bypass Tray", descr=b"Multi-sheet inserter",
             mtype=b"transparency", color=b"no color"),
    ]
    base = p + ".8.2.1"
    for t in trays:
        i = f"1.{t['idx']}"
        r += [
            (f"{base}.2.{i}", INTEGER, str(t["type"])),
            (f"{base}.3.{i}", INTEGER, str(t["unit"])),
            (f"{base}.4.{i}", INTEGER, str(t["feed"])),
            (f"{base}.5.{i}", INTEGER, str(t["xfeed"])),
            (f"{base}.6.{i}", INTEGER, str(t["feed"])),
            (f"{base}.7.{i}", INTEGER, str(t["xfeed"])),
            (f"{base}.8.{i}", INTEGER, str(t["cunit"])),
            (f"{base}.9.{i}", INTEGER, str(t["cmax"])),
            (f"{base}.10.{i}", INTEGER, str(t["level"])),
            (f"{base}.11.{i}", INTEGER, str(t["status"])),
            (f"{base}.12.{i}", HEX, hexs(t["media"])),
            (f"{base}.13.{i}", HEX, hexs(t["name"])),
            (f"{base}.18.{i}", HEX, hexs(t["descr"])),
            (f"{base}.21.{i}", HEX, hexs(t["mtype"])),
            (f"{base}.22.{i}", HEX, hexs(t["color"])),
        ]

    outputs = [
        (1, 3, 0, "Center Tray", "Face-down center tray", 3),
        (2, 4, 4, "Side Tray", "Face-up side tray", 4),
    ]
    base = p + ".9.2.1"
    for idx, typ, status, name, descr, offset in outputs:
        i = f"1.{idx}"
        r += [
            (f"{base}.2.{i}", INTEGER, str(typ)),
            (f"{base}.6.{i}", INTEGER, str(status)),
            (f"{base}.7.{i}", OCTETS, name),
            (f"{base}.12.{i}", OCTETS, descr),
            (f"{base}.24.{i}", INTEGER, str(offset)),
        ]

    supplies = [
        # idx, type (3 toner, 4 waste toner, 9 opc), descr, unit, max, level
        (1, 3, "Black Toner Cartridge", 13, 1000, 600),
        (2, 4, "Waste Toner Container", 13, 500, -3),
        (3, 3, "Cyan Toner Cartridge", 13, 800, 80),
        (4, 9, "Drum Cartridge", 7, 60000, 42000),
    ]
    base = p + ".11.1.1"
    for idx, typ, descr, unit, cmax, level in supplies:
        i = f"1.{idx}"
        r += [
            (f"{base}.4.{i}", INTEGER, "3"),
            (f"{base}.5.{i}", INTEGER, str(typ)),
            (f"{base}.6.{i}", OCTETS, descr),
            (f"{base}.7.{i}", INTEGER, str(unit)),
            (f"{base}.8.{i}", INTEGER, str(cmax)),
            (f"{base}.9.{i}", INTEGER, str(level)),
        ]

    # prtMediaPathType: 5 simplex, 3 long-edge duplex.
    for idx, typ in [(1, 5), (2, 3)]:
        r.append((f"{p}.13.4.1.9.1.{idx}", INTEGER, str(typ)))

    alerts = [
        # idx, severity, group, group index, location, code, descr
        (1, 4, 8, 2, 0, 808, "Tray 2 is nearly empty"),
        (2, 3, 11, 1, 0, 1101, "Black toner is low"),
        (3, 1, 5, -1, 13100, 2, "Paper jam in the fuser area"),
    ]
    base = p + ".18.1.1"
    for idx, sev, grp, gidx, loc, code, descr in alerts:
        i = f"1.{idx}"
        r += [
            (f"{base}.2.{i}", INTEGER, str(sev)),
            (f"{base}.3.{i}", INTEGER, "4"),
            (f"{base}.4.{i}", INTEGER, str(grp)),
            (f"{base}.5.{i}", INTEGER, str(gidx)),
            (f"{base}.6.{i}", INTEGER, str(loc)),
            (f"{base}.7.{i}", INTEGER, str(code)),
            (f"{base}.8.{i}", OCTETS, descr),
            (f"{base}.9.{i}", TIMETICKS, "100"),
        ]
    return r


JOB_CHARSET = 106
# (n, v) -> text of the vendor string table; n = 1 for the job table texts,
# n = 5 for the job log texts (the job id index starts with 5).
STRINGS = {
    (1, 1): "alice".encode(), (1, 2): b"WS-ALICE",
    (1, 3): "m\u00fcller".encode(), (1, 4): b"WS-MUELLER",
    (1, 5): b"bob", (1, 6): b"WS-BOB",
    (1, 7): b"carol", (1, 8): b"WS-CAROL",
    (5, 1): b"Print", (5, 2): b"Copy", (5, 3): b"Scan", (5, 4): b"Fax",
}

JOBS = [
    # job ids ascend in index order so the three tables' rows line up
    dict(j=1, type=1, i9=3, i10=1, u5=12, u6=1, v5=1, v6=2, v7=1,
         name=b"report.pdf", id=b"FILE1234",
         t10=date_and_time(2008, 6, 18, 0, 30, 5), t4=date_and_time(2008, 6, 18, 0, 29, 59),
         t7=date_and_time(2008, 6, 18, 0, 31, 0, tz=b"+\x09\x00")),
    dict(j=2, type=3, i9=5, i10=2, u5=4000000000, u6=2, v5=3, v6=4, v7=2,
         name="Bericht-\u00fc.txt".encode(), id=b"G\xe9rard01",
         t10=date_and_time(2024, 2, 29, 23, 59, 59), t4=date_and_time(2024, 2, 29, 23, 58, 0),
         t7=date_and_time(2024, 2, 29, 23, 59, 59)),
    dict(j=3, type=12, i9=4, i10=1, u5=1, u6=3, v5=5, v6=6, v7=3,
         name=b"scan0001.tif", id=b"H\xfc\xff",
         t10=date_and_time(2010, 1, 2, 3, 4, 5), t4=date_and_time(2010, 1, 2, 3, 4, 0),
         t7=date_and_time(2010, 1, 2, 3, 4, 6)),
    dict(j=4, type=13, i9=17, i10=0, u5=0, u6=0, v5=7, v6=8, v7=4,      # type 13 -> 0
         name=b"cancelled.ps", id=b"JOB17",
         t10=date_and_time(2011, 11, 11, 11, 11, 11), t4=date_and_time(2011, 11, 11, 11, 0, 0),
         t7=date_and_time(2011, 11, 11, 11, 11, 12)),
]


def vendor_mib():
    v = "1.3.6.1.4.1.253.8"
    r = []
    # Job character set: walked row n=1 with value v=1, read from .51.4.1.1.7.1.1.
    r.append((f"{v}.51.3.1.1.1.1", INTEGER, "1"))
    r.append((f"{v}.51.4.1.1.7.1.1", INTEGER, str(JOB_CHARSET)))
    for (n, num), text in STRINGS.items():
        r.append((f"{v}.51.5.1.1.4.{n}.{num}.{JOB_CHARSET}", HEX, hexs(text)))

    # Five device settings and one not read, as a neighbour.
    settings = v + ".53.13.2.1.6.1.1"
    for arc, val in [(1, 2), (2, 1), (3, 99), (4, 0), (5, 4), (6, 1)]:
        r.append((f"{settings}.{arc}", INTEGER, str(val)))

    r.append((f"{v}.64.4.2.1.7.10.19159104", OCTETS, "ZILPRN01"))

    t6, t10, t16 = v + ".59.6.1.1", v + ".59.10.1.1", v + ".59.16.1.1"
    for job in JOBS:
        i6 = f"1.{job['j']}"
        i10 = f"5.1.{octet_index(job['id'])}"
        r += [
            (f"{t6}.3.{i6}", HEX, hexs(job["name"])),
            (f"{t6}.4.{i6}", OID, f"{v}.58.2.{job['type']}"),
            (f"{t6}.5.{i6}", INTEGER, str(job["v5"])),
            (f"{t6}.6.{i6}", INTEGER, str(job["v6"])),
            (f"{t6}.9.{i6}", INTEGER, str(job["i9"])),
            (f"{t6}.10.{i6}", INTEGER, str(job["i10"])),
            (f"{t10}.7.{i10}", INTEGER, str(job["v7"])),
            (f"{t10}.10.{i10}", HEX, hexs(job["t10"])),
            (f"{t16}.4.{i6}", HEX, hexs(job["t4"])),
            (f"{t16}.5.{i6}", GAUGE32, str(job["u5"])),
            (f"{t16}.6.{i6}", GAUGE32, str(job["u6"])),
            (f"{t16}.7.{i6}", HEX, hexs(job["t7"])),
        ]
        # Job cancel object, writable with any community that can SET.
        cancel = f"{v}.76.3.2.1.1.101.{len(job['id'])}.{octet_index(job['id'])}"
        r.append((cancel, "2:writecache", "value=0"))
    return r


def oid_key(record):
    return [int(a) for a in record[0].split(".")]


def write(path, records):
    records = sorted(records, key=oid_key)
    seen = set()
    with open(path, "w") as f:
        for oid, tag, value in records:
            assert oid not in seen, oid
            seen.add(oid)
            f.write(f"{oid}|{tag}|{value}\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")
    os.makedirs(out, exist_ok=True)
    full = host_resources() + printer_mib() + vendor_mib()
    write(os.path.join(out, "printer.snmprec"), system_group(FAMILY_OID) + full)
    write(os.path.join(out, "printer-sub.snmprec"), system_group(FAMILY_OID + ".1") + full)
    write(os.path.join(out, "other-model.snmprec"),
          system_group(FAMILY_OID[:-1] + "10") + full)
    write(os.path.join(out, "printer-empty.snmprec"), system_group(FAMILY_OID))


if __name__ == "__main__":
    main()
