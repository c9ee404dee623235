package org.dravolin.hosttest;

/** A host class with all eight methods; it records each call for the test to read back. */
public final class RecordingHost {
    public static int showAd;
    public static int hideAd;
    public static int showFullAd;
    public static int showShareImagePath;
    public static int submitScore;
    public static int showLeaderBoard;
    public static int confirmQuitApp;
    public static int openRatePage;

    public static String lastCall = "";
    public static String lastPath;
    public static int lastScore;
    public static String lastThread = "";

    private RecordingHost() {}

    public static void reset() {
        showAd = hideAd = showFullAd = showShareImagePath = 0;
        submitScore = showLeaderBoard = confirmQuitApp = openRatePage = 0;
        lastCall = "";
        lastPath = null;
        lastScore = 0;
        lastThread = "";
    }

    private static void record(String name) {
        lastCall = name;
        lastThread = Thread.currentThread().getName();
    }

    public static void showAd() { showAd++; record("showAd"); }
    public static void hideAd() { hideAd++; record("hideAd"); }
    public static void showFullAd() { showFullAd++; record("showFullAd"); }
    public static void showShareImagePath(String path) { showShareImagePath++; lastPath = path; record("showShareImagePath"); }
    public static void submitScore(int score) { submitScore++; lastScore = score; record("submitScore"); }
    public static void showLeaderBoard() { showLeaderBoard++; record("showLeaderBoard"); }
    public static void confirmQuitApp() { confirmQuitApp++; record("confirmQuitApp"); }
    public static void openRatePage() { openRatePage++; record("openRatePage"); }
}
