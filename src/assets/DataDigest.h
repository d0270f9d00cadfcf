// The digest of a data pack, which a demo carries so that it is played on the
// data it was made on. It covers the files the catalogue loads, so that a
// stray file beside them (a thumbnail cache, an editor's backup) changes
// nothing, and reads them through the bounded reader. The shell and the
// simulator compute it; start-up knows the catalogue, hence this layer.
#pragma once

#include <cstdint>
#include <string>

// 64-bit FNV-1a over the catalogue's files below dir/data that exist, in the
// order of their paths relative to dir/data: each path (with '/' separators,
// as found on the disk) with a NUL, then its contents. A check, not a defence
// against forgery. Throws TDataError (naming the file) when one of them
// cannot be read: a FIFO, a device, a directory, a file too large.
uint64_t DataPackDigest(const std::string& dir);
