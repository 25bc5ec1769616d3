#!/usr/bin/env bash
# The generated bash completion completes verbs, options, option values (--format from the
# formats the program reads, --encoding, --rate) and the entry names of the contest folder, the one
# of --folder DIR or the one `xuanshu-cli --version` names.
# Usage: completion_test.sh COMPLETION CLI WORK
set -euo pipefail
completion=$1 cli=$2 work=$3
rm -rf "$work"
mkdir -p "$work/site/参赛输入法/sub" "$work/files"
touch "$work/site/参赛输入法/五笔.TXT" "$work/site/参赛输入法/郑码.txt" "$work/site/参赛输入法/notes.dat" \
  "$work/site/参赛输入法/sub/x.TXT"
# shellcheck disable=SC1090
source "$completion"
# Completion functions run without errexit in an interactive shell (compgen fails on no match).
set +e

failures=0
complete_words() {  # complete_words WORD... : completes the last word
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _xuanshu_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {  # expect WANT WORD...
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "completing [$*]: got [$got], want [$want]" >&2
    failures=$((failures + 1))
  fi
}

expect "race register" xuanshu-cli r
expect "--version" xuanshu-cli --v
expect "--challenger --champion --char-freq" xuanshu-cli race --ch
expect "--corpus" xuanshu-cli diff --co
expect "--corpus" xuanshu-cli tournament --co
expect "gbk" xuanshu-cli convert t --encoding g
expect "rime" xuanshu-cli import t --format ri
expect "1 10 11 12 13" xuanshu-cli race --rate 1
expect "fast" xuanshu-cli tournament --rate f
# Entry names of --folder's contest folder: .TXT in any case, top level only (files are offered too:
# here, from an empty folder).
cd "$work/files"
expect "五笔" xuanshu-cli race --folder "$work/site" --champion 五
expect "五笔 郑码" xuanshu-cli tournament --folder "$work/site" ""
# Without --folder: the contest folder that --version names (here the build's, beside the program).
folder=$("$cli" --version | sed -n 's/^contest folder: //p')
[ -n "$folder" ] || { echo "xuanshu-cli --version names no contest folder" >&2; exit 1; }
mkdir -p "$folder"
probe="完成测试$$"
touch "$folder/$probe.TXT"
COMP_WORDS=("$cli" race --challenger 完成)
COMP_CWORD=3
COMPREPLY=()
_xuanshu_cli
rm -f "$folder/$probe.TXT"
rmdir "$folder" 2>/dev/null || true
if [[ " ${COMPREPLY[*]} " != *" $probe "* ]]; then
  echo "the entry $probe of $folder was not offered: ${COMPREPLY[*]}" >&2
  failures=$((failures + 1))
fi
rm -rf "$work"
[ "$failures" -eq 0 ]
