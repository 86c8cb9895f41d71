// The standard streams carry bytes as they are on every system: a level or a PNG picture
// through a pipe, and text (a level's, the messages) with the "\n" line ends it has everywhere.
#pragma once

void UseBinaryStandardStreams();
