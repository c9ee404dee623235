package org.dravolin.hosttest;

/** A host class whose every method throws. */
public final class ThrowingHost {
    public static int calls;

    private ThrowingHost() {}

    private static void fail(String name) {
        calls++;
        throw new IllegalStateException(name + " failed in the host");
    }

    public static void showAd() { fail("showAd"); }
    public static void hideAd() { fail("hideAd"); }
    public static void showFullAd() { fail("showFullAd"); }
    public static void showShareImagePath(String path) { fail("showShareImagePath"); }
    public static void submitScore(int score) { fail("submitScore"); }
    public static void showLeaderBoard() { fail("showLeaderBoard"); }
    public static void confirmQuitApp() { fail("confirmQuitApp"); }
    public static void openRatePage() { fail("openRatePage"); }
}
