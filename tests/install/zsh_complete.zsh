# Tab pressed at the end of LINE in a real interactive zsh, with compinit and the completion
# functions installed under PREFIX first in its fpath: every word that completion offers is
# written to OUT, one a line, each line it describes them with after "DESCRIBED ", and then
# the line DONE.
# Usage: zsh -f zsh_complete.zsh PREFIX OUT LINE
zmodload zsh/zpty
local prefix=$1 out=$2 line=$3 seen
: >$out
zpty z zsh -f -i
# Each input waits for the prompt, as a user does: zle throws away what is typed ahead.
ready() { zpty -r z seen '*READY> *' || exit 3 }
zpty -w z "PS1='REA''DY> '; fpath=($prefix/share/zsh/vendor-completions \$fpath); path=($prefix/bin \$path)"
ready
zpty -w z "autoload -U compinit && compinit -u -D && unsetopt beep"
ready
# Each word offered is written as it is; each line of a list of descriptions (compadd -d)
# after "DESCRIBED ".
zpty -w z "compadd() { local -a m; builtin compadd -O m \"\$@\"; print -rl -- \$m >>$out; local i d; for (( i = 1; i < \$#; i++ )); do [[ \${@[i]} == -d ]] && for d in \${(P)\${@[i+1]}}; do print -r -- \"DESCRIBED \$d\" >>$out; done; done; builtin compadd \"\$@\" }"
ready
zpty -w -n z "$line"$'\t'
zpty -w z $'\C-u'"print -r DONE >>$out"
# The prompt is drawn again after a list of matches too: the line in the file tells the end.
local tries
for tries in {1..400}; do
  [[ -n ${(M)${(f)"$(<$out)"}:#DONE} ]] && break
  zpty -r -t z seen
  sleep 0.05
done
zpty -d z
