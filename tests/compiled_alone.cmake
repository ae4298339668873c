# Test sources that compile alone in the unity build: file-local fixtures and constants of the
# same names as another file's of the same suite.
set_source_files_properties(
    backend/store_contract_test.cpp
    framework/toggle_slider_test.cpp
    platform/golden_image_test.cpp
    platform/golden_play_feel_test.cpp
    platform/title_centring_test.cpp
    puzzle/game_grid_input_test.cpp
    puzzle/game_grid_render_test.cpp
    puzzle/game_grid_setup_test.cpp
    puzzle/level_completion_test.cpp
    puzzle/level_data_test.cpp
    services/misbehaving_backend_test.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
