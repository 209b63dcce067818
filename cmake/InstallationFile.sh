#!/usr/bin/env bash
# Puts the build's default of a file into the installation without undoing
# what the user or the updater did to it there; run at every build by the
# target that kiv_installation_file makes:
#
#   bash InstallationFile.sh <the build's default> <the installation's file> \
#                            <the record of the default the build last knew>
#
# The installation's file is written when there is no entry of that name at
# all, or when it is still, byte for byte, the default the build last knew:
# an installation nobody touched follows the build's defaults, and a rewritten
# file keeps its mode and, where the build may set it, its owner. A file that
# differs was edited by the user, replaced by the updater or made a link, and
# is kept as it is; when the default has changed since, the build says so
# once, in one line naming the file and the new default. The record then
# takes the new default, so that a user who copies it into place is followed
# again. Whatever the build cannot read in the file's place (a file of
# another user or without read rights, a link that leads nowhere, a folder) is
# kept too, with its owner and mode, and the build says at every build that
# the installation's programs may not be able to read it either.
set -uo pipefail

if [ "$#" -ne 3 ]; then
  echo "InstallationFile.sh: usage: <default> <installed file> <record>" >&2
  exit 2
fi
DEFAULT=$1
INSTALLED=$2
RECORD=$3

fail() {
  echo "build: $*" >&2
  exit 1
}
# The entry itself, not what a link leads to.
entry_exists() { [ -L "$1" ] || [ -e "$1" ]; }
# A regular file (a link to one included) that this user can open.
readable_file() { [ -f "$1" ] && (: <"$1") 2>/dev/null; }
same_bytes() { cmp -s -- "$1" "$2"; }

# Copies <from> to <to> through a file beside it, synced before it is renamed
# into place, so that a program reading <to> meanwhile finds the old file or
# the new one, never a part, and a crash leaves one of them whole. With
# <like>, the new file takes that file's owner (where this user may give it)
# and mode.
put() {
  local from=$1 to=$2 like=${3:-} folder error
  folder="$(dirname -- "$to")"
  if ! error="$(mkdir -p -- "$folder" 2>&1 && cp -T -- "$from" "$to.part" 2>&1)"; then
    rm -f -- "$to.part"
    fail "cannot write $to: $error"
  fi
  if [ -n "$like" ]; then
    chown --reference="$like" -- "$to.part" 2>/dev/null || true
    if ! error="$(chmod --reference="$like" -- "$to.part" 2>&1)"; then
      rm -f -- "$to.part"
      fail "cannot give $to the mode of the file it replaces: $error"
    fi
  fi
  if ! error="$(sync -- "$to.part" 2>&1 && mv -fT -- "$to.part" "$to" 2>&1)"; then
    rm -f -- "$to.part"
    fail "cannot write $to: $error"
  fi
}

# Why the build cannot read what stands at the installation's file.
unreadable_cause() {
  local target
  if [ -L "$1" ]; then
    target="$(readlink -- "$1")"
    if [ ! -e "$1" ]; then
      echo "it is a link to $target, which does not exist"
      return
    elif [ ! -f "$1" ]; then
      echo "it is a link to $target, which is not a file"
      return
    fi
  elif [ -d "$1" ]; then
    echo "it is a folder"
    return
  elif [ ! -f "$1" ]; then
    echo "it is not a file"
    return
  fi
  echo "the build's user ($(id -un 2>/dev/null || id -u)) may not read it" \
    "(owner $(stat -L -c %U -- "$1" 2>/dev/null), mode $(stat -L -c %a -- "$1" 2>/dev/null))"
}

# Without its default, the build has nothing to put in place.
if ! entry_exists "$DEFAULT"; then
  fail "the default $DEFAULT is missing"
elif ! readable_file "$DEFAULT"; then
  fail "the default $DEFAULT cannot be read: $(unreadable_cause "$DEFAULT")"
fi

# A record that is a folder can never be replaced: a build that went on would
# take every later default for a change.
if [ -d "$RECORD" ]; then
  fail "the record of the default last put into the installation, $RECORD, is a folder; remove it and build again"
fi

# What an interrupted build left of a file it was writing.
for part in "$INSTALLED.part" "$RECORD.part"; do
  if [ -L "$part" ] || [ -f "$part" ]; then
    rm -f -- "$part" || fail "cannot remove $part, left by an interrupted build"
  fi
done

# A record the build cannot read (there is none before the first build, or
# in a new build folder beside an old installation) tells nothing: a file
# that differs from the default may be the user's edit or an older default.
have_record=""
readable_file "$RECORD" && have_record=1
default_changed=1
[ -n "$have_record" ] && same_bytes "$DEFAULT" "$RECORD" && default_changed=""

if ! entry_exists "$INSTALLED"; then
  put "$DEFAULT" "$INSTALLED"
elif ! readable_file "$INSTALLED"; then
  echo "build: $INSTALLED cannot be read by the build and is kept as it is: $(unreadable_cause "$INSTALLED")"
elif same_bytes "$INSTALLED" "$DEFAULT"; then
  :
elif [ -n "$have_record" ] && [ ! -L "$INSTALLED" ] && same_bytes "$INSTALLED" "$RECORD"; then
  # Untouched since the build put it there: it follows the new default.
  put "$DEFAULT" "$INSTALLED" "$INSTALLED"
elif [ -z "$have_record" ]; then
  echo "build: $INSTALLED differs from the build's default $DEFAULT and is kept as it is;" \
    "the build has no record of what it put there last, so it cannot tell an edit from an older default"
elif [ -n "$default_changed" ]; then
  echo "build: $INSTALLED was changed in the installation and is kept as it is;" \
    "the build's new default is $DEFAULT"
fi

if [ -n "$default_changed" ]; then
  put "$DEFAULT" "$RECORD"
fi
exit 0
