#!/usr/bin/env bash
# moc with a cache beside the compiler cache's, as ccache does for the compiler: a build in a
# fresh folder (a clone, as CI makes) takes each moc file from an earlier build instead of
# running moc again, about a third of a second a header.
#
# AUTOMOC calls this with moc's own arguments (see KYX_MOC, KYX_MOC_ROOT below). A result is
# stored under a key made of moc's identity, the arguments (with the source root written as
# @ROOT@, so that every clone makes the same key), the header and the predefined macros. Each
# result keeps the list of every file that moc read (its dependency file) with a digest of each:
# it is used again only while every one of those files is as it was, so a changed header, of
# ours or of Qt, runs moc again. Anything unusual (no ccache, no dependency file asked for, a
# failing moc) runs moc as it is.
#
#   KYX_MOC       moc itself
#   KYX_MOC_ROOT  the source root
#   KYX_MOC_CACHE the folder of the cache (default: kyx-moc in ccache's cache folder)
set -u
moc="${KYX_MOC:?}"
root="${KYX_MOC_ROOT:?}"

run_moc() { exec "$moc" "$@"; }

cache="${KYX_MOC_CACHE:-}"
if [ -z "$cache" ]; then
  ccache_dir="$(ccache -k cache_dir 2>/dev/null)" || run_moc "$@"
  [ -n "$ccache_dir" ] || run_moc "$@"
  cache="$ccache_dir/kyx-moc"
fi

out="" dep="" want_dep="" header="" predefs=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out="${args[i + 1]:-}"; i=$((i + 1)) ;;
    --output-dep-file) want_dep=1 ;;
    --dep-file-path) dep="${args[i + 1]:-}"; i=$((i + 1)) ;;
    --include) predefs="${args[i + 1]:-}"; i=$((i + 1)) ;;
    --dep-file-rule-name | -I | -D | -U | -M | -p | -f | -b | -F | --compiler-flavor) i=$((i + 1)) ;;
    -*) ;;
    *) header="${args[i]}" ;;
  esac
done
# moc writes the dependency file beside its output unless told where.
if [ -n "$want_dep" ] && [ -z "$dep" ] && [ -n "$out" ]; then dep="$out.d"; fi
[ -n "$want_dep" ] || dep=""
# Only a single header into a file, with the dependency file that the check needs.
if [ -z "$out" ] || [ -z "$dep" ] || [ -z "$header" ] || [ ! -f "$header" ]; then run_moc "$@"; fi

# The root as a literal in a sed pattern and in a replacement.
root_re="$(printf '%s' "$root" | sed 's/[][\\.*^$|/]/\\&/g')"
root_sub="$(printf '%s' "$root" | sed 's/[\\&|]/\\&/g')"
rel() { sed "s|$root_re|@ROOT@|g"; }
unrel() { sed "s|@ROOT@|$root_sub|g"; }

key="$(
  {
    stat -L -c '%n %s %Y' "$moc"
    printf '%s\n' "$@" | rel
    echo "header"; cat "$header"
    if [ -n "$predefs" ] && [ -f "$predefs" ]; then echo "predefs"; cat "$predefs"; fi
  } | b2sum -l 160 | cut -c1-40
)" || run_moc "$@"
entries="$cache/${key:0:2}/$key"

# A stored result whose files are all unchanged.
if [ -d "$entries" ]; then
  for entry in "$entries"/*/; do
    [ -f "$entry/sums" ] || continue
    if unrel < "$entry/sums" | b2sum -l 160 --quiet --status -c - 2>/dev/null; then
      tmp_out="$out.kyx-moc.$$"
      tmp_dep="$dep.kyx-moc.$$"
      if cp "$entry/out" "$tmp_out" && unrel < "$entry/dep" > "$tmp_dep" &&
         mv -f "$tmp_out" "$out" && mv -f "$tmp_dep" "$dep"; then
        touch "$entry/sums" 2>/dev/null
        exit 0
      fi
      rm -f "$tmp_out" "$tmp_dep"
      break
    fi
  done
fi

"$moc" "$@" || exit $?

# Store it: the files that moc read, from its dependency file (make's format: the rule's name,
# then the files, with escaped spaces and line continuations).
store() {
  mkdir -p "$entries" || return
  local staging
  staging="$(mktemp -d "$entries/.new.XXXXXX")" || return
  local files
  files="$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$dep" | sed -e 's/^[^:]*: *//' -e 's/\\ /\x01/g' | tr -s ' \t' '\n\n' |
           grep -v '^$' | tr '\001' ' ')" || { rm -rf "$staging"; return; }
  [ -n "$files" ] || { rm -rf "$staging"; return; }
  if printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 b2sum -l 160 -- | rel > "$staging/sums" &&
     cp "$out" "$staging/out" && rel < "$dep" > "$staging/dep"; then
    mv -T "$staging" "$entries/$(b2sum -l 64 < "$staging/sums" | cut -c1-16)" 2>/dev/null || rm -rf "$staging"
  else
    rm -rf "$staging"
  fi
  # Now and then, results not used for a fortnight go.
  if [ $((RANDOM % 64)) -eq 0 ]; then
    find "$cache" -mindepth 4 -maxdepth 4 -name sums -mtime +14 -printf '%h\0' 2>/dev/null | xargs -0 -r rm -rf
  fi
}
store
exit 0
