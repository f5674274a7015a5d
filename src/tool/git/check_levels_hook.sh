#!/bin/sh
# Checks levels before they go in. As pre-commit, pre-merge-commit and pre-applypatch: each
# level the commit changes, as staged. As pre-push: each level changed by each commit that
# the remote lacks. Given a commit (git rebase -x '.git/hooks/pre-commit HEAD'): the levels
# it changes. A changed .LEV checks its .RAW. Refused unread: a symbolic link or a submodule
# at a level's path, and an octopus merge that changes a level, which git merges as text.
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
empty=$(git hash-object -t tree /dev/null) || exit 2
check() { # the levels of the index that differ from the tree $1; $2 not empty: an octopus
  rm -rf "$work/l" && mkdir "$work/l" && git ls-files -s -z -- '*.RAW' '*.LEV' |
    sed -zn 's/^100[0-7]\{3\} [0-9a-f]* 0\t//p' |
    git checkout-index -z --stdin --prefix="$work/l/" &&
    git diff-index --cached --no-renames --diff-filter=ACMT -z "$1" -- '*.RAW' '*.LEV' \
      >"$work/c" || exit 2
  { sed -zn '/^:[0-7]* 120000 /{n;s/$/: a symbolic link, not a level file/p}
      /^:[0-7]* 160000 /{n;s/$/: a submodule, not a level file/p}' "$work/c" | tr '\0' '\n'
    [ -z "$2" ] || [ ! -s "$work/c" ] ||
      echo "an octopus merge merges levels as text; merge the branches one at a time"
  } | tee "$work/o"
  sed -zn '/^:[0-7]* 100[0-7]\{3\} /{n;p}' "$work/c" | sed -z 's/\.LEV$/.RAW/' | sort -zu |
    (cd "$work/l" && xargs -0r tavro-level check --) && [ ! -s "$work/o" ]
}
commit() { # the levels commit $1 changes from its first parent
  parent=$(git rev-parse -q --verify "$1^1") || parent=$empty
  export GIT_INDEX_FILE="$work/i"
  git read-tree "$1" || exit 2
  check "$parent" "$(git rev-parse -q --verify "$1^3")" && unset GIT_INDEX_FILE && return
  unset GIT_INDEX_FILE
  echo "in commit $(git log -1 --format='%h %s' "$1")" && return 1
}
status=0
case $(basename "$0") in
pre-push)
  while read -r _ local _ remote; do
    case $local in *[!0]*) ;; *) continue ;; esac # a ref deleted
    # The commits that neither the remote's branches, as last fetched, nor its ref hold.
    # shellcheck disable=SC2046 # a ref the remote lacks must be no argument, not an empty one
    commits=$(git rev-list "$local" --not --remotes="$1" \
      $(git rev-parse -q --verify "$remote^{commit}")) || exit 2
    for c in $commits; do commit "$c" </dev/null || status=1; done
  done
  ;;
*)
  if [ $# -eq 1 ]; then
    commit "$1" || status=1
  else
    check "$(git rev-parse -q --verify HEAD || echo "$empty")" \
      "$(sed -n 2p "$(git rev-parse --git-path MERGE_HEAD)" 2>/dev/null)" || status=1
  fi
  ;;
esac
exit $status
