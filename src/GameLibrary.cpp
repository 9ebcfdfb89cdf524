// Placeholder translation unit until the game's first class lands.
namespace rabbit {
int gameLibraryVersion() { return 1; }
}  // namespace rabbit
