#!/bin/sh
# ccache-pch.sh CCACHE COMPILER ARGUMENTS...: the compile of a precompiled
# header through ccache, which then writes the header's checksum beside it
# (<header>.sum). With pch_external_checksum, ccache hashes that small file
# for every source that reads the header instead of the header itself: the
# Windows headers are about a hundred megabytes, and reading and hashing one
# cost each source about a second and a half of CPU, a cache hit included.
# The old checksum goes first, so a compile that fails or is stopped leaves
# none, and ccache falls back to hashing the header.
out=""
prev=""
for arg in "$@"; do
    case $prev in -o) out=$arg ;; esac
    prev=$arg
done
case $out in
    *.gch|*.pch) ;;
    *) exec "$@" ;;
esac
rm -f "$out.sum"
"$@" || exit
# The content's digest alone: the file's name would tie it to this build folder.
sum=$(sha256sum <"$out") || exit
printf '%s\n' "${sum%% *}" >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
