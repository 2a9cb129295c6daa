#!/usr/bin/env bash
# CI's first stage: the README's commands, as the README gives them, on a fresh
# Debian 12 machine, so that a step missing from what they install fails here
# and not on a user's machine. The machine is a minbase root made by debootstrap
# from this machine's own Debian source; a pristine one is kept in
# /var/cache/lab48-ci between runs (made anew when the source or debootstrap
# changes) and copied for each run, with the work tree (without build/) in
# /root/lab48. The commands run there as root, with their own /proc, /dev, /sys
# and /tmp, in a mount and process namespace of their own whose root it is:
# nothing they mount or leave running outlives them.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cache=/var/cache/lab48-ci
suite=bookworm
[ "$(id -u)" -eq 0 ] || { echo "fresh_machine.sh: runs as root, as CI does" >&2; exit 1; }

# The README's commands: the lines of its first block of commands (indented
# or fenced), each taken only as "bash scripts/<name>.sh [<word>...]" (a
# comment after it dropped), and run as those words, never through a shell.
mapfile -t commands < <(awk '
  /^(    )?bash scripts\// { found = 1; sub(/[ \t]+#.*$/, ""); sub(/^    /, ""); print; next }
  found { exit }' "$src/README.md")
[ ${#commands[@]} -gt 0 ] || { echo "fresh_machine.sh: no command in README.md" >&2; exit 1; }
for c in "${commands[@]}"; do
  [[ $c =~ ^bash\ scripts/[a-z_]+\.sh(\ [a-z0-9_-]+)*$ ]] || { echo "fresh_machine.sh: not a command to run: $c" >&2; exit 1; }
done

bash "$src/scripts/setup.sh" fresh-machine

# sources: this machine's Debian entries for the suite and its updates and
# security suites, as one-line entries "deb <uri> <suite> <components>".
sources() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  shopt -s nullglob
  files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  awk -v suite="$suite" '
    function wanted(s) { return s == suite || s == suite "-updates" || s == suite "-security" }
    function stanza(   i, j, n, u, m, s) {
      if (types ~ /(^| )deb( |$)/ && enabled != "no") {
        n = split(uris, u, " "); m = split(suites, s, " ")
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) if (wanted(s[j])) print "deb " u[i] " " s[j] " " components
      }
      types = uris = suites = components = enabled = ""
    }
    FNR == 1 { stanza(); deb822 = FILENAME ~ /\.sources$/ }
    /^[ \t]*#/ { next }
    deb822 && /^[ \t]*$/ { stanza(); next }
    deb822 {
      field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") types = value; else if (field == "uris") uris = value
      else if (field == "suites") suites = value; else if (field == "components") components = value
      else if (field == "enabled") enabled = tolower(value)
      next
    }
    $1 == "deb" {
      i = 2
      if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if (wanted($(i + 1))) { line = "deb " $i " " $(i + 1); for (j = i + 2; j <= NF; j++) line = line " " $j; print line }
    }
    END { stanza() }' "${files[@]}"
}
mapfile -t entries < <(sources | sort -u)
mirror=$(printf '%s\n' "${entries[@]}" | awk -v suite="$suite" '$3 == suite { print $2; exit }')
[ -n "$mirror" ] || { echo "fresh_machine.sh: this machine's apt sources have no $suite entry" >&2; exit 1; }

# The pristine root, made when missing or when what made it has changed.
stamp=$(printf '%s\n' "debootstrap --variant=minbase $suite $mirror" "$(dpkg-query -W -f='${Version}' debootstrap)" \
          "${entries[@]}" | sha256sum | cut -d' ' -f1)
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ ! -d "$cache/root" ] || [ "$(cat "$cache/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "fresh_machine.sh: making a minbase $suite root from $mirror"
  rm -rf --one-file-system "$cache/root.new" "$cache/stamp"
  debootstrap --variant=minbase "$suite" "$cache/root.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; exit 1; }
  printf '%s\n' "${entries[@]}" >"$cache/root.new/etc/apt/sources.list"
  rm -rf --one-file-system "$cache/root"
  mv "$cache/root.new" "$cache/root"
  echo "$stamp" >"$cache/stamp"
fi

work=$(mktemp -d /var/tmp/lab48-fresh.XXXXXX)
cleanup() {
  # The namespace's mounts end with it; a mount still seen under the copy
  # (which cannot be) keeps it from being removed.
  if grep -qF " $work/" /proc/self/mountinfo; then
    echo "fresh_machine.sh: $work still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
cp -a "$cache/root" "$work/root"
flock -u 9
mkdir "$work/root/root/lab48"
tar -C "$src" --exclude=./build -cf - . | tar -C "$work/root/root/lab48" -xf -
cp /etc/resolv.conf /etc/hosts "$work/root/etc/"

for c in "${commands[@]}"; do
  echo "== $c"
  start=$SECONDS
  read -ra words <<<"$c"
  unshare --mount --pid --fork --kill-child -- bash -c '
    set -e
    root=$1
    shift
    # The root is made the namespace'"'"'s own by pivot_root, not chroot: in a
    # chroot no user namespace can be made, and lab48-report'"'"'s sandbox needs one.
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    cd "$root"
    mkdir -p .old-root
    pivot_root . .old-root
    cd /
    exec /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/sh -c "umount -l /.old-root && rmdir /.old-root && cd /root/lab48 && exec \"\$@\"" sh "$@"' \
    sh "$work/root" "${words[@]}"
  echo "-- $c: $((SECONDS - start)) s"
done
