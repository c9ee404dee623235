#!/usr/bin/env bash
# The match flow has no include circle and the rules know no view:
# - the layers (board layer, overlay, mini map, pan and zoom) include no scene: the match
#   scene hands them callbacks;
# - GameManager and the rules core (Classes/Board) name no scene or layer;
# - the pan-and-zoom base knows no board: it is given its bounds;
# - the rules core (dravolin_rules) includes none of the progress's headers: the progress
#   builds on the rules, not the other way round.
#
#   check_match_flow_includes.sh SOURCE_ROOT
set -uo pipefail
cd "$1/Classes" || exit 2
failures=0
forbid() {  # forbid PATTERN WHY FILE...
    local pattern=$1 why=$2
    shift 2
    local found
    if found=$(grep -nE "$pattern" "$@"); then
        echo "FAIL: $why:"
        echo "$found"
        failures=$((failures + 1))
    fi
}
forbid '#include "Scenes/' "a layer includes a scene" Layers/*.h Layers/*.cpp
forbid '#include "(Scenes|Layers)/|class [A-Za-z]*(Scene|Layer)\b' "the rules name a scene or a layer" \
    GameManager.h GameManager.cpp Board/*.h Board/*.cpp
forbid 'GameGridController' "the pan-and-zoom base knows the board" Layers/PanZoomLayer.h Layers/PanZoomLayer.cpp
forbid '#include "(GameManager|SettingsStore|MatchStore)\.h"' "the rules core includes the progress (dravolin_progress)" \
    Board/*.h Board/*.cpp
[ "$failures" -eq 0 ] && echo "match flow: no include circle, no view in the rules"
exit $((failures > 0))
