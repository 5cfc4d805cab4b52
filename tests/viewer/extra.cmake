# Reading recordings back: FFmpeg's demuxers, decoders and scaler.
target_link_libraries(test_viewer PRIVATE PkgConfig::FFMPEG)
