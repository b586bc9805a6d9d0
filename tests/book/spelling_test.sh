#!/usr/bin/env bash
# Every word of the book is spelt as hunspell's American or British English dictionary spells
# it, or stands in texts/words (names, foreign words, deliberate misspellings: a reviewed
# list, one word a line). Prints each unknown word with the file and line that hold it.
# Usage: spelling_test.sh TEXTS_DIR
set -euo pipefail
texts=$1
for d in en_US en_GB; do
  if ! command -v hunspell >/dev/null || [ ! -f "/usr/share/hunspell/$d.dic" ]; then
    echo "hunspell with its $d dictionary is needed: bash scripts/setup.sh installs it" >&2
    exit 1
  fi
done
books=("$texts"/[0-9][0-9]-*)
((${#books[@]} == 10)) || { echo "expected the ten book files in $texts, found ${#books[@]}" >&2; exit 1; }

# The words neither dictionary knows (hunspell -l lists them in the order they come).
unknown=$(cat "${books[@]}" | hunspell -l -d en_US | hunspell -l -d en_GB |
  LC_ALL=C sort -u | LC_ALL=C comm -23 - <(LC_ALL=C sort -u "$texts/words"))
# A word of the list that no text holds any longer is left over from an edit.
unused=$(cat "${books[@]}" | hunspell -l -d en_US | hunspell -l -d en_GB |
  LC_ALL=C sort -u | LC_ALL=C comm -13 - <(LC_ALL=C sort -u "$texts/words"))

status=0
if [ -n "$unknown" ]; then
  echo "words that neither dictionary knows and $texts/words does not list:"
  while IFS= read -r word; do
    where=$(grep -n -w -F -- "$word" "${books[@]}" | head -3 | sed "s|^$texts/||" | tr '\n' ' ')
    echo "  $word: $where"
  done <<<"$unknown"
  status=1
fi
if [ -n "$unused" ]; then
  echo "words in $texts/words that no text needs:"
  sed 's/^/  /' <<<"$unused"
  status=1
fi
[ "$(LC_ALL=C sort -u "$texts/words")" = "$(cat "$texts/words")" ] || {
  echo "$texts/words is not sorted (LC_ALL=C sort -u) or holds a word twice"
  status=1
}
exit $status
