#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Reports the comings and goings of the volume that holds the program's folder (a disc, a stick, an image);
// other volumes are not reported, so pulling out an unrelated stick leaves the catalogue alone.
class VolumeMonitor final : public QObject {
    Q_OBJECT
public:
    explicit VolumeMonitor(const QString& programDir, QObject* parent = nullptr);
    ~VolumeMonitor() override;

signals:
    void volumeArrived();
    void volumeRemoved();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
