// Film recording as the tick and the statements reach it (worldhost/recording.h has the host's
// calls).
#pragma once

#include <string>

class CItemProp;

// What a render pass answers while it records: the film reached its frame limit (the recording
// is over), or a film file was finished at a split and the next begun.
enum { WH_FILM_ENDED = 480, WH_FILM_SPLIT = 482 };

// The end of a film recording, whether the host stopped it or the driver reached its frame limit:
// background running and the tick interval as they were before the film, the user's statements
// removed, action mode 2 and the notice that the film has ended.
int WHEndFilmRecording();
// What a render pass (a tick's frame, a repaint, a saved image) answered, as the engine hears it:
// a film that ended (480) ends film recording here, whichever pass it arrived in. The answer
// passes on.
int WHHearRenderPass(int result);
// A statement's AVISTART: a film named by text (with the external command's frame range, when the
// display holds one) for frameLimit frames, with the stored film settings. Its file lies in the
// world's folder, or in the user's film folder when the world's cannot be written; a name that
// leads anywhere else is refused (message 1034). The driver's answer; 0 when refused or while a
// film is being recorded.
int WHStartStatementFilm(const char* text, int frameLimit);
// The film settings helper's answer (its item record): the old film of that name makes way, the
// user gets the answer's statements, film mode (8) with the answer's background running and tick
// interval, the settings kept, the stored film options forgotten when the answer asks so, and the
// film started. 1; 2 when the film did not start, everything then put back as it was.
int WHStartFilmFromAnswer(const CItemProp& answer);
// An old film of this name makes way for a new one: a plain AVI file is deleted, anything else
// stays (and the driver, which never overwrites, then reports that it cannot create the film).
void WHClearOldFilm(const std::string& path);
// Where a statement's film name leads: the full path, or empty when it is refused.
std::string WHStatementFilmPath(const std::string& name);
