// Change handlers of the sound settings.

// Stand-in: the real one shows or hides the closed captions of playing sounds.
void Captioning_OnChange() {}
// Stand-in: the real one starts or stops the music when the music switch changes.
void GameDigiMusic_OnChange() {}
// Stand-in: the real one starts or stops the sound effects when the sound switch changes.
void GameSounds_OnChange() {}
// Stand-in: the real one resizes the table of sound channels.
void SetChannelsNum() {}
// Stand-in: the real one pauses or resumes music and sounds while the window has no focus.
void BGAudio_OnChange() {}
// Stand-in: the real one plays the chosen entry of the sound test.
void SoundTest_OnChange() {}
