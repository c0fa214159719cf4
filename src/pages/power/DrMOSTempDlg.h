#pragma once

#include <QString>
#include <QTimer>

#include <array>
#include <atomic>

#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "frame/Workers.h"

// Set by the stop operation: the temperature worker makes no further pass.
extern std::atomic<bool> g_bStopDrMOSThread;

// The MOSFET temperature page (template 132): ten chips, each with its
// digits, a thermometer bar, a unit picture and a chip button that shows the
// chip on the LED page. One worker reads the ten temperatures every ten
// seconds; a switch shows them in °C or °F.
class CDrMOSTempDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 132;
    static constexpr int kChips = 10;
    static constexpr int IDT_DRMOS_IDLE = 1;
    static constexpr std::uint32_t kPassMs = 10000;
    // A waiting worker looks at the busy flag again after this long.
    static constexpr std::uint32_t kWaitMs = 10;
    static constexpr int kBarMin = -20;
    static constexpr int kBarMax = 70;
    static constexpr int IDC_UNIT_SWITCH = 1311;
    static int DigitsId(int k) { return 900 + k; }
    static int BarId(int k) { return 921 + k; }
    static int BoxId(int k) { return 941 + k; }
    static int UnitPictureId(int k) { return 1300 + k; }
    static int ChipButtonId(int k) { return 2300 + k; }

    explicit CDrMOSTempDlg(QWidget* parent = nullptr);
    ~CDrMOSTempDlg() override;

    // The stop operation of the exit path: returns when the worker has ended.
    static void SuspendWorkerThreads();
    // The pause between the worker's passes (tests shorten it).
    static void SetPassPeriod(std::uint32_t ms) { s_passMs = ms; }

    void OnUnitSwitch();
    void OnChipButton(int k);
    void OnShowChip(int k);
    void OnTimer(int id);

    // What chip k's digits show for a reading in °C: "%3d" of the reading in
    // the unit shown, or "-" for a reading outside 0..100 °C.
    static QString DigitText(int celsius, bool fahrenheit);

    bool Fahrenheit() const { return m_bFahrenheit; }
    CDigiStatic* Digits(int k) const { return Item<CDigiStatic>(DigitsId(k)); }
    CBitmapSlider* Bar(int k) const { return Item<CBitmapSlider>(BarId(k)); }
    CxSkinButton* Button(int id) const { return Item<CxSkinButton>(id); }
    CXPGroupBox* Box(int k) const { return Item<CXPGroupBox>(BoxId(k)); }
    bool WorkerRunning() const { return m_worker.Running(); }
    unsigned Passes() const { return m_passes.load(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    static std::atomic<std::uint32_t> s_passMs;
    void CreateControls();
    void StartTempThread();
    void TempThreadProc(frame::WorkerThread& worker);
    void InitSkins();
    void InitGroupBoxes();
    void InitTemperatureBars();
    void InitDigitDisplays();
    void ClearChipButtons();
    void ShowReadings(const std::array<int, kChips>& celsius);
    void ShowDigits();

    bool m_bFahrenheit = false;
    bool m_hasReadings = false;
    std::array<int, kChips> m_lastCelsius{};  // the last pass's readings (GUI thread)
    std::atomic<unsigned> m_passes{0};
    QTimer m_idleTimer;
    frame::WorkerThread m_worker{"CDrMOSTempDlg::TempThreadProc", frame::WorkerThread::Kind::Poll};
};
