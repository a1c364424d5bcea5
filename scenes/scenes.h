// The scenes as the shell sees them: every scene procedure, the start-up
// step that prepares it and the release step that frees what it made. The
// shell includes this; the scenes reach each other only through shell/show.h.
#pragma once

// ---- opening (scenes/opening/) ------------------------------------------------
void BuildFontGlyphs();
// Cuts both fonts' glyphs from their sheets (text_writer.cpp).
void ReleaseFontGlyphs();
// Frees every glyph BuildFontGlyphs cut.
void LoadingJitterScene();
void BlackPauseScene();
void StaticNoiseScene();
void LogoFlyInScene();
void BuildStarField();
// Places the scroller's stars (star_scroller.cpp).
void StarScrollerScene();

// ---- middle (scenes/middle/) --------------------------------------------------
void PrepareLightBlobs();
// The light blobs' grey spot table (light_blobs.cpp).
void WhiteFadeScene();
void TerrainFlightScene();
void BuildTunnelTables();
// The tunnel's angle and depth tables (flesh_tunnel.cpp).
void FleshTunnelScene();
void MagentaBlobScene();

// ---- closing (scenes/closing/) ------------------------------------------------
void FireStageScene();
void GreetingsScene();
void CutHeartFrames();
// Cuts the turning heart's frames from its strip (heart_wallpaper.cpp).
void ReleaseHeartFrames();
// Frees every frame CutHeartFrames cut.
void HeartWallpaperScene();
void CreditsScene();
void SlowFadeScene();
void SwitchOffScene();
void BloodyHandScene();
