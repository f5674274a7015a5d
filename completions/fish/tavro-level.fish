# fish completion for tavro-level. The commands, each command's options and the kind of file
# each command reads come from the tool's own help, so that they cannot drift apart from it.
function __tavro_level_commands
    set -l tool (commandline -opc)[1]
    $tool --help 2>/dev/null | string replace -rf '^  ([a-z][a-z-]*) .*' '$1'
end

function __tavro_level_args
    set -l words (commandline -opc)
    set -l tool $words[1]
    set -l token (commandline -ct)
    if test (count $words) -eq 1
        if string match -q -- '-*' $token
            printf '%s\n' --help --version
        else
            __tavro_level_commands
            echo help
        end
        return
    end
    set -l command $words[2]
    if test $command = help
        test (count $words) -eq 2; and __tavro_level_commands
        return
    end
    set -l usage ($tool $command --help 2>/dev/null); or return

    # Each option's values: the usage line names them (FORMAT, FILE.tsx, FILE.world, ...).
    set -l kind (string replace -rf '^Usage: \S+ \S+ [A-Z]*\.([A-Za-z]+).*' '$1' -- $usage[1])
    # The value may follow the option in its own word, or after '=' in the same one.
    set -l option $words[-1]
    set -l before ''
    if string match -qr -- '^--[a-z-]+=' $token
        set option (string replace -r '=.*' '' -- $token)
        set before $option=
        set token (string replace -r '^[^=]*=' '' -- $token)
    end
    switch $option
        case -o --output --png
            set kind
        case --encoding
            printf "$before%s\n" csv base64 zlib gzip zstd
            return
        case --format
            printf "$before%s\n" text json
            return
        case --sort
            printf "$before%s\n" natural given
            return
        case --from
            set kind raw
        case --tileset
            set kind tsx
        case --world
            set kind world
        case --scale --columns --cursor --title
            return
        case '*'
            if string match -q -- '-*' $token
                # The option lines of the help, each option with the words that describe it
                # there: "  -o, --output NAME.LEV  the file to write (default: NAME.LEV
                # beside" and the lines under it that go on.
                set -l names
                set -l description
                for line in $usage ''
                    if string match -qr -- '^ {5,}\S' $line; and set -q names[1]
                        set description "$description "(string trim -- $line)
                        continue
                    end
                    for name in $names
                        printf '%s\t%s\n' $name $description
                    end
                    set names
                    string match -qr -- '^  -' $line; or continue
                    set -l parts (string match -r '^  (\S.*?)(?:  +(.*))?$' -- $line)
                    for word in (string split ', ' -- $parts[2])
                        set -a names (string replace -r ' .*' '' -- $word)
                    end
                    set description $parts[3]
                end
                return
            end
    end
    # A usage line that names nothing in capitals (install-tiled, git-hook) takes no file.
    string match -qr -- ' [A-Z]+([. ]|$)' $usage[1]; or return
    set kind (string lower -- $kind)
    test "$kind" = json; and set kind 'json|tmj'
    for file in $token*
        if test -d $file
            echo $before$file/
        else if test -z "$kind"; or string match -qir "\.($kind)\$" -- $file
            echo $before$file
        end
    end
end
complete -c tavro-level -f -a '(__tavro_level_args)'
