#pragma once
// MP4 files with one H.264 picture written bit by bit, so that a test can make a file claim any
// dimensions without a picture of that size ever existing.
#include <QByteArray>
#include <QSize>

namespace ekyc::test {

// `coded`: what the H.264 sequence header says; `container`: what the MP4 track says. The picture's
// data after its header is junk that does not decode.
QByteArray craftedH264Mp4(QSize coded, QSize container);

// `streams` tracks alike, each of `pictures` pictures: the first an IDR picture when `startsWithKey`,
// all others P pictures, which refer to pictures that never came when no IDR picture came first.
QByteArray craftedH264Mp4(QSize coded, QSize container, int streams, int pictures, bool startsWithKey);

// One track of `pictures` pictures (an IDR picture, then P pictures) in movie fragments, a fragment for
// each picture, as a live recorder writes them: the movie box declares no sample.
QByteArray craftedFragmentedH264Mp4(QSize size, int pictures);

// Files that declare in their boxes far more than they hold, each a few kilobytes unless said. They
// edit what FFmpeg writes, whose movie box follows the media data, so that no sample moves.

// Every track's sample tables declare `samples` samples of one size, all in the first chunk.
QByteArray declaringSamples(const QByteArray& file, quint32 samples);
// Every run of a fragmented file declares `samples` samples that carry no fields of their own.
QByteArray declaringFragmentSamples(const QByteArray& fragmentedFile, quint32 samples);
// The movie box compressed into a 'cmov' box, as QuickTime once wrote it, with `zeros` zero bytes after
// its boxes: the compressed file grows by a thousandth of them.
QByteArray withCompressedMovie(const QByteArray& file, quint32 zeros);
// Every track with an edit list of `edits` entries, each showing the whole track.
QByteArray withEdits(const QByteArray& file, quint32 edits);
// QuickTime metadata of `keys` keys, an item each.
QByteArray withMetadataKeys(const QByteArray& file, quint32 keys);
// Every track with a sync sample group description that declares `entries` entries and holds none.
QByteArray withEmptySyncGroups(const QByteArray& file, quint32 entries);
// `count` empty boxes after the movie box, each of which FFmpeg reads.
QByteArray withEmptyBoxes(const QByteArray& file, quint32 count);
// A title of `bytes` bytes in the movie's metadata.
QByteArray withLongTitle(const QByteArray& file, quint32 bytes);
// A cover picture in the movie's metadata, which FFmpeg makes a stream of its own.
QByteArray withCoverPicture(const QByteArray& file);
// A fragmented file whose fragment index at its end, within media data, lists `entries` fragments, and
// whose first box after its type asks FFmpeg to read that index (a 'free' box that begins "Anevia").
QByteArray withFragmentIndexAtTheEnd(const QByteArray& fragmentedFile, quint32 entries);
// Every track but the last listing the last `references` times as its chapters, the last made a sound
// track; FFmpeg makes a chapter of each of its samples for each reference.
QByteArray withChapterReferences(const QByteArray& file, quint32 references);

}  // namespace ekyc::test
