// The documented example of a whole save file, shared by the save tests.
#pragma once

namespace Testing {

// Sections in registration order: "game" first, then "sound_manager".
inline constexpr const char* kExampleSaveFile =
    R"({"game":{"num_stars_earned":[],"last_completed":[{"pack_id":"pack_a","last_completed_level":2}],)"
    R"("level_statuses":[{"pack_id":"pack_a","level_statuses":"0_1_1_0_2_1"}],"level_save_datas":)"
    R"([{"placed_line_segments":[[0,0,0,1,1,1],[2,0,2,2],[3,2,3,3]],"num_moves":2,"hints":[],"id":"lvl_x"}],)"
    R"("star_amount":2,"hint_amount":5,"num_levels_till_ad":3},)"
    R"("sound_manager":{"is_music_on":true,"is_sound_effects_on":false}})";

}  // namespace Testing
