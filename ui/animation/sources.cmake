list(APPEND KESTROVA_UI_SOURCES
  animation/animation_manager.cc
  animation/animation_player.cc
  animation/frame_timer.cc
  animation/timer_manager.cc
)
