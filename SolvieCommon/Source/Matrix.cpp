/*
 * Builds, combines and inverts 4 x 4 transforms for row vectors, so in a product the left matrix
 * acts on a point first. The rotation setters go through one helper that writes rows 0 to 2 and
 * leaves the translation alone, which is why a new matrix must be made an identity before one of
 * them is used on it. The products, transposes and inverses copy their sources to locals first,
 * and the compound operations are built on those products.
 */
#include "Matrix.h"

#include "Assert.h"
#include "StdMath.h"
#include "Vector.h"

// Row 3 is not touched, so callers keep their translation. Copying a matrix onto itself is
// harmless, because each float then lands on its own place.
static void Matrix_SetRows012(Matrix* pMatrix, const float rows[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
            pMatrix->m[i][j] = rows[i][j];
}

void Matrix::SetIdentity()
{
    SetIdentityRotation();
    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

void Matrix::SetIdentityRotation()
{
    const float rows[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    Matrix_SetRows012(this, rows);
}

void Matrix::CopyRotation(const Matrix* pMatrix)
{
    Matrix_SetRows012(this, pMatrix->m);
}

void Matrix::CopyTranslation(const Matrix* pMatrix)
{
    for (int j = 0; j < 4; j++)
        m[3][j] = pMatrix->m[3][j];
}

void Matrix::SetTranslation(const Vector* pVector)
{
    if (!(pVector != 0))
        Assert_Fail("pVector!=0", "invalid pointer was passed to Matrix::SetTranslation", __FILE__, __LINE__);
    m[3][0] = pVector->x;
    m[3][1] = pVector->y;
    m[3][2] = pVector->z;
    m[3][3] = 1.0f;
}

// The Y axis row becomes (0, c, -s), so a positive pitch carries +Y towards -Z: a quarter turn
// takes (0, 1, 0) to (0, 0, -1).
void Matrix::SetRotationPitch(float angle)
{
    float s = FastSin(angle);
    float c = FastCos(angle);
    const float rows[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, c, -s, 0.0f}, {0.0f, s, c, 0.0f}};
    Matrix_SetRows012(this, rows);
}

void Matrix::SetRotationYaw(float angle)
{
    float s = FastSin(angle);
    float c = FastCos(angle);
    const float rows[3][4] = {{c, 0.0f, s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, 0.0f}};
    Matrix_SetRows012(this, rows);
}

// A positive roll carries +X towards -Y: a quarter turn takes (1, 0, 0) to (0, -1, 0).
void Matrix::SetRotationRoll(float angle)
{
    float s = FastSin(angle);
    float c = FastCos(angle);
    const float rows[3][4] = {{c, -s, 0.0f, 0.0f}, {s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    Matrix_SetRows012(this, rows);
}

void Matrix::SetRotationPYR(const Vector* pAngles)
{
    if (!(pAngles != 0))
        Assert_Fail("pAngles!=0", "invalid pointer was passed to Matrix::SetRotationPYR()", __FILE__, __LINE__);
    // The setters below fill only rows 0 to 2, and Multiply3x3 copies whole matrices, so the
    // identities give row 3 defined values before it is read.
    Matrix pitch, yaw, roll;
    pitch.SetIdentity();
    yaw.SetIdentity();
    roll.SetIdentity();
    pitch.SetRotationPitch(pAngles->x);
    yaw.SetRotationYaw(pAngles->y);
    roll.SetRotationRoll(pAngles->z);
    // A point is pitched first, then yawed, then rolled.
    pitch.Multiply3x3(&pitch, &yaw);
    // Only the last product is written to this matrix, and Multiply3x3 keeps row 3, so the
    // position survives a new rotation.
    Multiply3x3(&pitch, &roll);
}

void Matrix::Transpose(const Matrix* pMatrix)
{
    if (!(pMatrix != 0))
        Assert_Fail("pMatrix!=0", "invalid pointer was passed to Matrix::Transpose()", __FILE__, __LINE__);
    // Without the copy an in-place transpose would read m[0][1] after it had been overwritten by
    // m[1][0].
    const Matrix source = *pMatrix;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = source.m[j][i];
}

void Matrix::Transpose3x3(const Matrix* pMatrix)
{
    if (!(pMatrix != 0))
        Assert_Fail("pMatrix!=0", "invalid pointer was passed to Matrix::Transpose3x3()", __FILE__, __LINE__);
    const Matrix source = *pMatrix;
    for (int i = 0; i < 3; i++)
    {
        for (int j = 0; j < 3; j++)
            m[i][j] = source.m[j][i];
        m[i][3] = 0.0f;
    }
    CopyTranslation(&source);
}

// With orthonormal axes the transpose is the inverse rotation, so no division is needed. Scaled
// axes need Inverse instead: a scale of 2 would stay 2 here and not become 0.5.
void Matrix::InverseSimple(const Matrix* pMatrix)
{
    if (!(pMatrix != 0))
        Assert_Fail("pMatrix!=0", "invalid pointer was passed to Matrix::InverseSimple()", __FILE__, __LINE__);
    const Matrix source = *pMatrix;
    Transpose3x3(&source);
    const float* t = source.m[3];
    for (int j = 0; j < 3; j++)
    {
        const float* r = source.m[j];
        // Each float is minus the old translation projected on one old axis. With a quarter yaw
        // and translation (5, 0, 0), axis 2 is (-1, 0, 0), so the new translation is (0, 0, 5).
        m[3][j] = -(t[0] * r[0] + t[1] * r[1] + t[2] * r[2]);
    }
    m[3][3] = 1.0f;
}

void Matrix::Inverse(const Matrix* pMatrix)
{
    const Matrix source = *pMatrix;
    const float(*s)[4] = source.m;
    // The adjugate: transposed cofactors of the upper 3 x 3.
    m[0][0] = s[1][1] * s[2][2] - s[1][2] * s[2][1];
    m[1][0] = s[1][2] * s[2][0] - s[1][0] * s[2][2];
    m[2][0] = s[1][0] * s[2][1] - s[1][1] * s[2][0];
    m[0][1] = s[0][2] * s[2][1] - s[0][1] * s[2][2];
    m[1][1] = s[0][0] * s[2][2] - s[0][2] * s[2][0];
    m[2][1] = s[0][1] * s[2][0] - s[0][0] * s[2][1];
    m[0][2] = s[0][1] * s[1][2] - s[0][2] * s[1][1];
    m[1][2] = s[0][2] * s[1][0] - s[0][0] * s[1][2];
    m[2][2] = s[0][0] * s[1][1] - s[0][1] * s[1][0];
    // Row 0 of the source times column 0 of the adjugate gives the determinant without computing
    // further cofactors.
    float determinant = s[0][0] * m[0][0] + s[0][1] * m[1][0] + s[0][2] * m[2][0];
    // The test avoids dividing by zero. Scale touches only the upper 3 x 3, so row 3 can be filled
    // in afterwards.
    if (determinant != 0.0f)
        Scale(this, 1.0f / determinant);
    const float* t = source.m[3];
    // This must follow the scaling, because it uses the finished inverse. A uniform scale of 2
    // with translation (6, 0, 0) has adjugate diagonal 4 and determinant 8, giving 0.5 and a new x
    // of -3.
    for (int j = 0; j < 3; j++)
        m[3][j] = -(t[0] * m[0][j] + t[1] * m[1][j] + t[2] * m[2][j]);
}

void Matrix::Multiply3x3(const Matrix* pMatrix1, const Matrix* pMatrix2)
{
    if (!(pMatrix1 != 0 && pMatrix2 != 0))
        Assert_Fail("pMatrix1!=0 && pMatrix2!=0", "invalid pointer was passed to Matrix::Multiply3x3()", __FILE__,
                    __LINE__);
    const Matrix a = *pMatrix1;
    const Matrix b = *pMatrix2;
    for (int i = 0; i < 3; i++)
    {
        for (int j = 0; j < 3; j++)
            m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        m[i][3] = 0.0f;
    }
}

void Matrix::Multiply4x3(const Matrix* pMatrix1, const Matrix* pMatrix2)
{
    const Matrix a = *pMatrix1;
    const Matrix b = *pMatrix2;
    // The copies are passed on because this call overwrites rows 0 to 2, which may belong to a
    // source that the translation below still needs.
    Multiply3x3(&a, &b);
    for (int j = 0; j < 3; j++)
        m[3][j] = a.m[3][0] * b.m[0][j] + a.m[3][1] * b.m[1][j] + a.m[3][2] * b.m[2][j] + b.m[3][j];
    m[3][3] = 1.0f;
}

// Unlike Multiply4x3, this uses the fourth columns as they stand, so they should be (0, 0, 0, 1)
// in both sources if the result is to stay affine.
void Matrix::Multiply4x4(const Matrix* pMatrix1, const Matrix* pMatrix2)
{
    if (!(pMatrix1 != 0 && pMatrix2 != 0))
        Assert_Fail("pMatrix1!=0 && pMatrix2!=0", "invalid pointer was passed to Matrix::Multiply4x4()", __FILE__,
                    __LINE__);
    const Matrix a = *pMatrix1;
    const Matrix b = *pMatrix2;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

void Matrix::Scale(const Matrix* pMatrix, float scale)
{
    if (!(pMatrix != 0))
        Assert_Fail("pMatrix!=0", "invalid pointer was passed to Matrix::Scale()", __FILE__, __LINE__);
    *this = *pMatrix;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = m[i][j] * scale;
}

void Matrix::Scale(const Matrix* pMatrix, const Vector* pScale)
{
    if (!(pMatrix != 0 && pScale != 0))
        Assert_Fail("pMatrix!=0 && pScale!=0", "invalid pointer was passed to Matrix::Scale()", __FILE__, __LINE__);
    // The factors are read before the assignment below, so pScale may point into this matrix.
    const float rowScale[3] = {pScale->x, pScale->y, pScale->z};
    *this = *pMatrix;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = m[i][j] * rowScale[i];
}

void Matrix::Translate(const Matrix* pMatrix, const Vector* pVector)
{
    if (!(pMatrix != 0 && pVector != 0))
        Assert_Fail("pMatrix!=0 && pVector!=0", "invalid pointer was passed to Matrix::Translate()", __FILE__,
                    __LINE__);
    const float offset[3] = {pVector->x, pVector->y, pVector->z};
    *this = *pMatrix;
    // The offset is added along the outer axes: the matrix's own rotation and scale do not turn or
    // stretch it.
    for (int j = 0; j < 3; j++)
        m[3][j] = m[3][j] + offset[j];
}

void Matrix::RotateYaw(const Matrix* pMatrix, float angle)
{
    if (!(pMatrix != 0))
        Assert_Fail("pMatrix!=0", "invalid pointer was passed to Matrix::RotateYaw()", __FILE__, __LINE__);
    Matrix yaw;
    // The 4 x 4 product reads row 3 too, so it has to be (0, 0, 0, 1) for the yaw to add no
    // translation.
    yaw.SetIdentity();
    yaw.SetRotationYaw(angle);
    // The yaw acts after pMatrix and so turns about the outer origin: a translation of (1, 0, 0)
    // becomes (0, 0, 1) after a quarter turn.
    Multiply4x4(pMatrix, &yaw);
}

void Matrix::RotatePYR(const Matrix* pMatrix, const Vector* pAngles)
{
    if (!(pMatrix != 0 && pAngles != 0))
        Assert_Fail("pMatrix!=0 && pAngles!=0", "invalid pointer was passed to Matrix::RotatePYR()", __FILE__,
                    __LINE__);
    Matrix rotation;
    // SetRotationPYR leaves row 3 alone, and the 4 x 4 product below needs it to be an identity
    // row.
    rotation.SetIdentity();
    rotation.SetRotationPYR(pAngles);
    Multiply4x4(pMatrix, &rotation);
}
