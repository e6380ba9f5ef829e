#!/usr/bin/env bash
# Makes the seed archives of the archive readers' fuzz targets: small archives
# by Debian's zip, tar, gzip, bzip2, xz, 7z and arj, and byte fixtures of the
# formats no Debian program writes (RAR 1.5 to 4, LHA, ACE, HA), built from
# their layouts as the unit tests build them. Run it from anywhere; it
# replaces tests/archive/fuzz/seeds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/seeds"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC

rm -rf "$seeds"
mkdir -p "$seeds"/{zip,rar,lha,arj,ace,ha,sevenzip,tar}
cd "$work"
mkdir -p a "a b" deep/er
printf 'xx' > a/x
printf 'yyy' > "a b/y"
printf 'text of a\n' > a.txt
printf 'deep' > deep/er/z.txt
ln -s a.txt link
touch -h -d '2021-03-04 05:06:08' a/x "a b/y" a.txt deep/er/z.txt link a "a b" deep deep/er

zip -q -r -X "$seeds/zip/tree.zip" a "a b" a.txt deep
zip -q -X -Z store "$seeds/zip/stored.zip" a.txt
{ printf 'MZ'; head -c 200 /dev/zero; cat "$seeds/zip/stored.zip"; } > "$seeds/zip/sfx.zip"
tar --format=gnu -cf "$seeds/tar/tree.tar" a "a b" a.txt deep link
tar --format=pax -cf "$seeds/tar/pax.tar" a.txt link
tar --format=ustar -czf "$seeds/tar/tree.tar.gz" a "a b" a.txt
tar -cjf "$seeds/tar/tree.tar.bz2" a.txt
tar -cJf "$seeds/tar/tree.tar.xz" a.txt
gzip -c a.txt > "$seeds/tar/a.txt.gz"
bzip2 -c a.txt > "$seeds/tar/a.txt.bz2"
xz -c a.txt > "$seeds/tar/a.txt.xz"
7z a -bd "$seeds/sevenzip/tree.7z" a "a b" a.txt >/dev/null
7z a -bd -mhc=off "$seeds/sevenzip/plain-header.7z" a a.txt >/dev/null
7z a -bd -m0=copy "$seeds/sevenzip/copy.7z" a.txt >/dev/null
arj a -r "$seeds/arj/tree.arj" '*' >/dev/null
# The header forms archivers write beyond plain ustar: sparse members (old
# GNU with map extension blocks, pax 1.0), a volume label, an incremental
# archive, tar files and compressed streams one after another.
truncate -s 64K sparse
for at in 0 9000 18000 27000 36000 45000; do printf 'chunk' | dd of=sparse bs=1 seek=$at conv=notrunc status=none; done
tar --format=oldgnu --sparse -cf "$seeds/tar/sparse-oldgnu.tar" sparse a.txt
tar --format=posix --sparse --sparse-version=1.0 -cf "$seeds/tar/sparse-pax.tar" sparse a.txt
tar --format=gnu -V label -cf "$seeds/tar/label.tar" a.txt
tar --format=gnu -g snapshot -cf "$seeds/tar/incremental.tar" a
tar -cf one.tar a.txt && tar -cf two.tar "a b"
gzip -c one.tar > joined.tar.gz && gzip -c two.tar >> joined.tar.gz && mv joined.tar.gz "$seeds/tar/joined.tar.gz"
bzip2 -c one.tar > joined.tar.bz2 && bzip2 -c two.tar >> joined.tar.bz2 && mv joined.tar.bz2 "$seeds/tar/joined.tar.bz2"

python3 - "$seeds" <<'PY'
import struct, sys
seeds = sys.argv[1]
dos = struct.pack('<HH', 5 << 11 | 6 << 5 | 4, (2021 - 1980) << 9 | 3 << 5 | 4)

def rar_file(name, flags, packed, unpacked, host, attributes, data=b'', high=0):
    body = struct.pack('<IIBI', packed, unpacked, host, 0) + dos + b'\x14\x30' + struct.pack('<HI', len(name), attributes)
    if flags & 0x100:
        body += struct.pack('<II', high, high)
    body += name
    return struct.pack('<HBHH', 0, 0x74, flags | 0x8000, 7 + len(body)) + body + data

rar = b'Rar!\x1a\x07\x00' + struct.pack('<HBHH', 0, 0x73, 0, 13) + b'\0' * 6
rar += rar_file(b'dir/a.txt', 0, 4, 10, 2, 0x27, b'data') + rar_file(b'dir/sub', 0xE0, 0, 0, 3, 0x10)
rar += rar_file(b'ab\x00\x04\x48\x30c\x3a\x26d', 0x200, 0, 5, 3, 0x20)
open(seeds + '/rar/members.rar', 'wb').write(rar)
# Sizes near the largest 64-bit ones (high parts of large members): their
# totals must not wrap round.
huge = b'Rar!\x1a\x07\x00' + struct.pack('<HBHH', 0, 0x73, 0, 13) + b'\0' * 6
huge += rar_file(b'big1', 0x100, 0xFFFFFFFF, 0xFFFFFFFF, 3, 0x20, high=0x7FFFFFFF)
huge += rar_file(b'big2', 0x100, 0xFFFFFFFF, 0xFFFFFFFF, 3, 0x20, high=0xFFFFFFFF)
open(seeds + '/rar/huge-sizes.rar', 'wb').write(huge)

def lha(name, packed, unpacked, level, data=b''):
    rest = b'-lh5-' + struct.pack('<II', packed, unpacked) + dos + b'\x20' + bytes([level, len(name)]) + name
    return bytes([len(rest) + 2, 0]) + rest + b'\0\0' + data

open(seeds + '/lha/members.lzh', 'wb').write(
    lha(b'dir\\a.txt', 3, 9, 0, b'aaa') + lha(b'dir/sub/', 0, 0, 1) + lha(b'EAS\\ea', 1, 1, 0, b'e') + b'\0')

def lha_chain(extensions, size_bytes=2):
    form = '<H' if size_bytes == 2 else '<I'
    sizes = [1 + len(data) + size_bytes for _, data in extensions] + [0]
    return struct.pack(form, sizes[0]) + b''.join(
        bytes([kind]) + data + struct.pack(form, sizes[i + 1]) for i, (kind, data) in enumerate(extensions))

def lha1(method, name, unpacked, extensions, data=b''):
    chain = lha_chain(extensions)
    rest = method + struct.pack('<II', len(chain) - 2 + len(data), unpacked) + dos + b'\x20\x01' + \
        bytes([len(name)]) + name + b'\0\0U'
    return bytes([len(rest) + 2, 0]) + rest + chain + data

def lha23(level, method, unpacked, extensions, data=b''):
    size_bytes = 2 if level == 2 else 4
    chain = lha_chain(extensions, size_bytes)
    common = method + struct.pack('<IIIBB', len(data), unpacked, 1614834368, 0x20, level) + b'\0\0U'
    if level == 2:
        return struct.pack('<H', 2 + len(common) + len(chain)) + common + chain + data
    return struct.pack('<H', 4) + common + struct.pack('<I', 2 + len(common) + 4 + len(chain)) + chain + data

open(seeds + '/lha/levels.lzh', 'wb').write(
    lha1(b'-lh5-', b'', 3, [(1, b'one.txt'), (2, b'top\xffsub\xff'), (0x54, struct.pack('<I', 86400))], b'111') +
    lha23(2, b'-lh5-', 2, [(0, b'\0\0'), (1, b'two.txt'), (2, b'top\xff')], b'22') +
    lha23(2, b'-lhd-', 0, [(1, b'link|top/one.txt')]) +
    lha23(3, b'-lh6-', 1, [(1, b'three.txt'), (2, b'd\xff')], b'3') + b'\0')
# Unix links as LHA on Linux stores them ("link|target" split at its last
# separator, so the bar may stand in the directory part), and names given
# as UTF-16 beside their 8-bit forms.
open(seeds + '/lha/links.lzh', 'wb').write(
    lha23(2, b'-lhd-', 0, [(0, b'\0\0'), (2, b'dir2\xff')]) +
    lha1(b'-lhd-', b'file1', 0, [(2, b'dir2\xffsymlink1|..\xff'), (0x50, struct.pack('<H', 0o120777))]) +
    lha23(2, b'-lhd-', 0, [(0, b'\0\0'), (1, b'share'), (2, b'dir2\xfflink2|\xffusr\xff')]) +
    lha23(2, b'-lh0-', 1, [(0, b'\0\0'), (1, b'caf?.txt'), (0x44, 'caf\u00e9\u20ac.txt'.encode('utf-16-le')),
                            (0x45, 'r\u00e9p\\'.encode('utf-16-le'))], b'x') + b'\0')

open(seeds + '/rar/encrypted-headers.rar', 'wb').write(
    b'Rar!\x1a\x07\x00' + struct.pack('<HBHH', 0, 0x73, 0x80, 13) + b'\0' * 6 + bytes(range(64)))

def zip_names(entries):
    central = b''
    for name, flags, extra in entries:
        central += b'PK\x01\x02' + b'\0' * 4 + struct.pack('<HHHHIIIHHHHHII', flags, 0, 0, 0, 0, 0, 0, len(name),
                                                       len(extra), 0, 0, 0, 0, 0) + name + extra
    head = b'PK\x03\x04' + b'\0' * 26
    return head + central + b'PK\x05\x06' + b'\0' * 4 + struct.pack('<HHIIH', len(entries), len(entries),
                                                                     len(central), len(head), 0)

import zlib
stored = b'File 2 - \x94.txt'
unicode_name = 'File 2 - ö.txt'.encode()
unicode_path = struct.pack('<HHBI', 0x7075, 5 + len(unicode_name), 1, zlib.crc32(stored)) + unicode_name
open(seeds + '/zip/names.zip', 'wb').write(zip_names([
    ('ПРИВЕТ.txt'.encode(), 0x800, b''), (stored, 0, unicode_path), ('café'.encode('cp437'), 0, b''),
    ('привет'.encode('koi8_r'), 0, b''), ('ПРИВЕТ'.encode('cp866'), 0, b'')]))

def ace(kind, body, packed=0, data=b''):
    rest = bytes([kind]) + b'\0\0' + (struct.pack('<I', packed) if kind == 1 else b'') + body
    return struct.pack('<HH', 0, len(rest)) + rest + data

def ace_file(name, packed, unpacked, attributes, data=b''):
    return ace(1, struct.pack('<I', unpacked) + dos + struct.pack('<I', attributes) + b'\0' * 10 +
               struct.pack('<H', len(name)) + name, packed, data)

open(seeds + '/ace/members.ace', 'wb').write(
    ace(0, b'**ACE**' + b'\0' * 10) + ace_file(b'd\\f.txt', 3, 8, 0x20, b'fff') + ace_file(b'd/sub', 0, 0, 0x10))

def ha(method, path, name, packed, unpacked, data=b''):
    return bytes([0x20 | method]) + struct.pack('<III', packed, unpacked, 0) + dos + path + b'\0' + name + b'\0' + \
        b'\x02ux' + data

open(seeds + '/ha/members.ha', 'wb').write(
    b'HA' + struct.pack('<H', 2) + ha(2, b'a\xffb\xff', b'c', 2, 4, b'cc') + ha(14, b'a', b'd', 0, 0))
open(seeds + '/ha/empty.ha', 'wb').write(b'HA\0\0')
PY
echo "seeds made in $seeds"
