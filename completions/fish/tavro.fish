# fish completion for tavro: the one argument is a base name, so a level file LEVEL1.RAW
# completes to LEVEL1, the name the editor saves and loads it under, never to LEVEL1.RAW
# (which would edit LEVEL1.RAW.RAW).
function __tavro_levels
    set -l token (commandline -ct)
    for folder in $token*/
        echo $folder
    end
    for file in $token*.RAW
        string replace -r '\.RAW$' '' -- $file
    end
end
# Only the one name: no files, and nothing after it.
complete -c tavro -f
complete -c tavro -f -n 'test (count (commandline -opc)) -eq 1' -a '(__tavro_levels)'
